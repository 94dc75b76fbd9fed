#include "app/window/vantrel_application.h"

#include <QStyleFactory>
#include <QWidget>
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
