#include "app/window/vantrel_application.h"

#include <fontconfig/fontconfig.h>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "app/window/broker_face.h"
#include "app/window/focus_style.h"
#include "app/window/qt_services.h"
#include "controls/window_layout.h"
#include "generator/frequency_tables.h"
#include "version/vantrel_version.h"

namespace {

// The project's icon, drawn from its SVG at the sizes desktops ask for. Qt's SVG icon engine
// (a plugin, loaded here the first time) draws it: the program itself does not link the SVG
// library, which would cost every start its loading. Without the plugin the icon is empty.
QIcon projectIcon() {
    const QIcon svg(QStringLiteral(":/icons/org.vantrel.Vantrel.svg"));
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QPixmap pixmap = svg.pixmap(size, size);
        if (pixmap.size() != QSize(size, size)) {
            return {};
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The names the help and version texts and the window manager show.
void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("vantrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
}

}  // namespace

std::string RequestedPlatform(int argc, char** argv) {
    std::string names;
    if (const char* env = std::getenv("QT_QPA_PLATFORM")) {
        names = env;
    }
    // Qt takes the option with one dash or two; the last one given counts.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            names = argv[++i];
        }
    }
    // "wayland;xcb" tries each in turn; "xcb:option=value" gives the plugin options.
    return names.substr(0, names.find_first_of(";:"));
}

bool PlatformAsksSessionBus(const std::string& platform) {
    return platform.empty() || platform == "xcb" || platform.rfind("wayland", 0) == 0;
}

bool SessionBusOutOfReach(const char* address, const char* runtimeDir,
                          const std::string& launcherPath) {
    if (address != nullptr && *address != '\0') {
        return false;
    }
    const auto exists = [](const std::string& file, int mode) {
        return ::access(file.c_str(), mode) == 0;
    };
    if (runtimeDir != nullptr && *runtimeDir != '\0' &&
        exists(std::string(runtimeDir) + "/bus", F_OK)) {
        return false;
    }
    for (std::size_t start = 0; start <= launcherPath.size();) {
        const std::size_t end = std::min(launcherPath.find(':', start), launcherPath.size());
        const std::string folder = launcherPath.substr(start, end - start);
        if (!folder.empty() && exists(folder + "/dbus-launch", X_OK)) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

namespace {

// Keeps libdbus from forking the process to look for a bus where none can be had (see
// StartupWarmUp); called while the process has one thread.
void DisableUnreachableSessionBus() {
    const char* path = std::getenv("PATH");
    // libdbus runs the dbus-launch of its own build's folder, else the first one on the PATH.
    const std::string launcherPath = std::string("/usr/bin:") + (path != nullptr ? path : "");
    if (SessionBusOutOfReach(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                             std::getenv("XDG_RUNTIME_DIR"), launcherPath)) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
}

// Before the warm-up's threads start: the session bus's environment is settled first.
bool AsksSessionBus(int argc, char** argv) {
    const bool asks = PlatformAsksSessionBus(RequestedPlatform(argc, argv));
    if (asks) {
        DisableUnreachableSessionBus();
    }
    return asks;
}

}  // namespace

StartupWarmUp::StartupWarmUp(int argc, char** argv)
    : m_asksSessionBus(AsksSessionBus(argc, argv)),
      m_fontConfig([] { FcInit(); }),
      // The separator is read here, on the calling thread, before the application exists.
      m_frequencyLists([separator = vantrel::qt::QtLocale().decimalSeparator()] {
          vantrel::KeptFrequencyTables(separator);
      }) {
    if (m_asksSessionBus) {
        // Qt takes the first thread that uses it for its main thread: this one, before the bus
        // thread does.
        QThread::currentThread();
        m_sessionBus = std::thread([] { QDBusConnection::sessionBus(); });
    }
}

StartupWarmUp::~StartupWarmUp() {
    finish();
    if (m_sessionBus.joinable()) {
        m_sessionBus.join();
    }
}

void StartupWarmUp::finish() {
    if (m_fontConfig.joinable()) {
        m_fontConfig.join();
    }
    if (m_frequencyLists.joinable()) {
        m_frequencyLists.join();
    }
}

VantrelApplication::VantrelApplication(int& argc, char** argv)
    : WarmedUpApplication(argc, argv),
      m_messageBox(std::make_unique<vantrel::qt::MessageBoxErrorDisplay>()),
      m_display(m_messageBox.get()) {
    StartupWarmUp::finish();  // the font configuration is loaded: Qt's font database next
    // The font database is read on a thread of its own while the rest of the application and
    // the window are set up; Qt's font database locks itself, so the window's first text waits
    // only for what is not read yet.
    m_fontDatabase = std::jthread([] { QFontDatabase::families(); });
    // The name is the window class the desktop entry's StartupWMClass names; the desktop file
    // name ties the windows to the entry (and is the application id on Wayland).
    nameApplication();
    setDesktopFileName(QStringLiteral("org.vantrel.Vantrel"));
    // The window manager shows a window's title followed by the display name unless the title
    // already ends with it: the display name is the main window's caption, so that its title
    // reads exactly "Vantrel v" and the version.
    setApplicationDisplayName(
        QString::fromUtf8(vantrel::MainWindowFrame().caption.data(),
                          static_cast<qsizetype>(vantrel::MainWindowFrame().caption.size())));
    // The icon is drawn (eight sizes from its SVG) and handed to the window manager once the
    // first window has painted: the window shows without waiting for it, and the window manager
    // takes the icon when it comes (see notify()).
    // Qt's own texts (dialogs, edit menus) in the user's language, where Qt has them.
    useQtTexts(QLocale());
    // The window's controls have fixed sizes made for a compact style; the desktop's own style
    // may pad them until their captions are cut. Fusion is compact and present everywhere.
    vantrel::qt::SetWindowStyle(QStringLiteral("Fusion"));
}

void VantrelApplication::useQtTexts(const QLocale& language) {
    const QString name = QStringLiteral("vantrel_qt_texts");
    delete findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly);  // removes it, too
    m_qtTranslation.clear();
    auto* qtTexts = new QTranslator(this);
    qtTexts->setObjectName(name);
    if (qtTexts->load(language, QStringLiteral("qt"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(qtTexts);
        m_qtTranslation = qtTexts->filePath();
    } else {
        delete qtTexts;
    }
}

// The font database thread is joined with the members, before the QApplication part goes.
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
    if (!m_iconSet && event->type() == QEvent::Paint) {
        m_iconSet = true;
        QTimer::singleShot(0, this, [] { QApplication::setWindowIcon(projectIcon()); });
    }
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

int RunVantrel(VantrelApplication& app,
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

ParsedCommandLine ParseCommandLine(const QStringList& arguments, const char* description) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    const QCommandLineOption recordDir(
        QStringLiteral("record-dir"),
        QStringLiteral("Creates the record files in DIR (default: the current directory)."),
        QStringLiteral("DIR"));
    parser.addOption(recordDir);
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        QStringLiteral("Shows the window in LANG: ru or en (default: the desktop's language)."),
        QStringLiteral("LANG"));
    parser.addOption(lang);
    const QCommandLineOption view(
        QStringLiteral("view"),
        QStringLiteral(
            "Opens the record viewer on the record files FILE... instead of the bench."));
    parser.addOption(view);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A record file for --view."),
                                 QStringLiteral("[FILE...]"));
    const QCommandLineOption scpi(
        QStringLiteral("scpi"),
        QStringLiteral("Serves SCPI commands on TCP port PORT of ADDR (default 127.0.0.1)."),
        QStringLiteral("[ADDR:]PORT"));
    parser.addOption(scpi);
    AddBrokerOptions(parser);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    ParsedCommandLine result;
    // A refusal names its reason and the usage line (the help text's first line).
    const auto refuse = [&parser, &result](const QString& reason) {
        result.exitCode = 1;
        result.message =
            (reason + QLatin1Char('\n') + parser.helpText().section(QLatin1Char('\n'), 0, 0))
                .toStdString();
    };
    if (!parser.parse(arguments)) {
        refuse(parser.errorText());
        return result;
    }
    // The help option comes with --help-all, which the help text lists too; both print it.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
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
            refuse(QStringLiteral("--record-dir: not a directory: ") + dir);
            return result;
        }
        result.options.recordDirectory = QDir::cleanPath(info.absoluteFilePath()).toStdString();
    }
    if (parser.isSet(lang)) {
        result.options.language = vantrel::qt::LanguageNamed(parser.value(lang));
        if (!result.options.language) {
            result.exitCode = 1;
            result.message = "--lang: not a language of the window (ru or en): " +
                             parser.value(lang).toStdString();
            return result;
        }
    }
    result.options.view = parser.isSet(view);
    if (result.options.view) {
        for (const QString& file : parser.positionalArguments()) {
            result.options.viewFiles.push_back(file.toStdString());
        }
    }
    if (parser.isSet(scpi)) {
        QString error;
        result.options.scpi = vantrel::qt::ParseScpiEndpoint(parser.value(scpi), &error);
        if (!result.options.scpi) {
            result.exitCode = 1;
            result.message = error.toStdString();
        }
    }
    std::string brokerError;
    result.options.broker = BrokerOptionsOf(parser, brokerError);
    if (!brokerError.empty()) {
        result.exitCode = 1;
        result.message = brokerError;
    }
    return result;
}

namespace {

// The options QGuiApplication and QApplication take for themselves (and remove from the command
// line before the program reads it), with one dash or two, "-name value" or "-name=value": the
// early answer leaves them out, as the application will.
bool IsToolkitOption(const QString& argument, bool& takesValue) {
    static const QStringList withValue{
        QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
        QStringLiteral("style"),           QStringLiteral("stylesheet"),
        QStringLiteral("display"),         QStringLiteral("geometry"),
        QStringLiteral("title"),           QStringLiteral("name"),
        QStringLiteral("visual"),          QStringLiteral("qmljsdebugger")};
    static const QStringList alone{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"),  QStringLiteral("dograb"),
                                   QStringLiteral("sync"),    QStringLiteral("testability")};
    if (!argument.startsWith(QLatin1Char('-'))) {
        return false;
    }
    QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    if (equals >= 0) {
        takesValue = false;
        return withValue.contains(name.left(equals));
    }
    takesValue = withValue.contains(name);
    return takesValue || alone.contains(name);
}

// The program's own arguments, the toolkit's options left out.
QStringList OwnArguments(const QStringList& arguments) {
    QStringList own;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        bool takesValue = false;
        if (i > 0 && IsToolkitOption(arguments[i], takesValue)) {
            i += takesValue ? 1 : 0;
            continue;
        }
        own.append(arguments[i]);
    }
    return own;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv, const char* description) {
    // Without a single option there is nothing to answer: the usual start builds no throwaway
    // application before the real one.
    const bool anyOption =
        std::any_of(argv + std::min(argc, 1), argv + argc,
                    [](const char* argument) { return argument && argument[0] == '-'; });
    if (!anyOption) {
        return std::nullopt;
    }
    // QCoreApplication may take arguments it handles out of the array: it gets a copy. It
    // connects to no display and starts no thread.
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    int count = argc;
    const QCoreApplication core(count, arguments.data());
    nameApplication();
    const ParsedCommandLine parsed =
        ParseCommandLine(OwnArguments(QCoreApplication::arguments()), description);
    if (!parsed.exitCode) {
        return std::nullopt;
    }
    std::FILE* out = *parsed.exitCode == 0 ? stdout : stderr;
    std::fprintf(out, "%s\n", parsed.message.c_str());
    std::fflush(out);
    return parsed.exitCode;
}

void UseInterfaceLanguage(VantrelApplication& app, const VantrelOptions& options) {
    vantrel::qt::InstallInterfaceLanguage(
        app, options.language.value_or(vantrel::qt::LanguageFor(QLocale().uiLanguages())));
    if (options.language) {
        // Qt's dialogs and menus in the language chosen, not in the desktop's.
        app.useQtTexts(QLocale(*options.language == vantrel::qt::InterfaceLanguage::Russian
                                   ? QLocale::Russian
                                   : QLocale::English));
    }
}

VantrelOptions CommandLineOptions(const char* description) {
    const ParsedCommandLine parsed = ParseCommandLine(QCoreApplication::arguments(), description);
    if (parsed.exitCode) {
        std::FILE* out = *parsed.exitCode == 0 ? stdout : stderr;
        std::fprintf(out, "%s\n", parsed.message.c_str());
        std::fflush(out);
        std::exit(*parsed.exitCode);
    }
    return parsed.options;
}
