#include "app/window/vantrel_application.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStyleFactory>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/window/qt_services.h"

VantrelApplication::VantrelApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      m_messageBox(std::make_unique<vantrel::qt::MessageBoxErrorDisplay>()),
      m_display(m_messageBox.get()) {
    setApplicationName(QStringLiteral("vantrel"));
    setApplicationDisplayName(QStringLiteral("Vantrel"));
    setApplicationVersion(QStringLiteral("1.2.2"));
    // The window's controls have fixed sizes made for a compact style; the desktop's own style
    // may pad them until their captions are cut. Fusion is compact and present everywhere.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        setStyle(fusion);
    }
}

VantrelApplication::~VantrelApplication() = default;

namespace {

std::string messageOf(const std::exception_ptr& exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

}  // namespace

bool VantrelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showError(messageOf(std::current_exception()));
    }
    return false;
}

void VantrelApplication::showException(const std::exception_ptr& exception) {
    showStandardError(messageOf(exception));
}

void VantrelApplication::showStandardError(const std::string& message) {
    if (auto* app = qobject_cast<VantrelApplication*>(QCoreApplication::instance())) {
        app->showError(message);
    } else {
        vantrel::qt::MessageBoxErrorDisplay().showError(message);
    }
}

void VantrelApplication::showError(const std::string& message) {
    m_display->showError(message);
}

void VantrelApplication::setErrorDisplay(vantrel::ErrorDisplay* display) {
    m_display = display != nullptr ? display : m_messageBox.get();
}

namespace {

// Ends the event loop when the main window has been closed, whatever other windows (a demo's
// bench) are still open.
class QuitOnClose : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            QCoreApplication::quit();
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int runVantrel(VantrelApplication& app,
               const std::function<std::unique_ptr<QWidget>()>& createMainWindow) {
    try {
        std::unique_ptr<QWidget> window = createMainWindow();
        QuitOnClose quit;
        window->installEventFilter(&quit);
        window->show();
        QApplication::exec();
        window->removeEventFilter(&quit);
        window.reset();  // the window's destruction closes the record files
    } catch (...) {
        app.showError(messageOf(std::current_exception()));
    }
    return 0;
}

ParsedCommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Drives the logger, the generator and the frequency meter, and records their readings."));
    const QCommandLineOption recordDir(
        QStringLiteral("record-dir"),
        QStringLiteral("Creates the record files in DIR (default: the current directory)."),
        QStringLiteral("DIR"));
    parser.addOption(recordDir);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    ParsedCommandLine result;
    if (!parser.parse(arguments)) {
        result.exitCode = 1;
        result.message = parser.errorText().toStdString();
        return result;
    }
    if (parser.isSet(help)) {
        result.exitCode = 0;
        result.message = parser.helpText().toStdString();
        return result;
    }
    if (parser.isSet(version)) {
        result.exitCode = 0;
        result.message = (QCoreApplication::applicationName() + QLatin1Char(' ') +
                          QCoreApplication::applicationVersion())
                             .toStdString();
        return result;
    }
    if (parser.isSet(recordDir)) {
        const QString dir = parser.value(recordDir);
        const QFileInfo info(dir);
        if (dir.isEmpty() || !info.isDir()) {
            result.exitCode = 1;
            result.message = "--record-dir: not a directory: " + dir.toStdString();
            return result;
        }
        result.options.recordDirectory = QDir::cleanPath(info.absoluteFilePath()).toStdString();
    }
    return result;
}

VantrelOptions commandLineOptions() {
    const ParsedCommandLine parsed = parseCommandLine(QCoreApplication::arguments());
    if (parsed.exitCode) {
        std::FILE* out = *parsed.exitCode == 0 ? stdout : stderr;
        std::fprintf(out, "%s\n", parsed.message.c_str());
        std::fflush(out);
        std::exit(*parsed.exitCode);
    }
    return parsed.options;
}
