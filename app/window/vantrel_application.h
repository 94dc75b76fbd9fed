// The application object of the Vantrel programs and the run helper their main() uses.
//
//     int main(int argc, char** argv) {
//         VantrelApplication app(argc, argv);
//         MyHidController hid;
//         return RunVantrel(app, [&] { return std::make_unique<TOstrel>(hid); });
//     }
#pragma once

#include <QApplication>
#include <QLocale>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/scpi/scpi_server.h"
#include "app/window/interface_language.h"
#include "controls/services.h"
#include "mqtt/broker_publisher.h"

class QWidget;

// Work done beside the application's connection to the display, each on a thread of its own:
// loading the font configuration (its files and caches), so that the window's first text does
// not wait for it; building the generator's frequency lists for the user's decimal separator
// (the window's generator takes them when its form is created); and, on a desktop platform,
// connecting to the session bus. Qt's accessibility bridge asks the session bus whether a screen
// reader is on when the window sets its first text, and until then that text waits for the
// connection: a few milliseconds, and more where no bus runs and one is looked for. Made and
// finished on the application's thread; finish() waits for the first two, the destructor for
// all three. Fontconfig's set-up, the kept frequency tables and Qt's bus connections are
// thread-safe.
//
// Where no session bus can be reached nor started (SessionBusOutOfReach), the warm-up first
// sets DBUS_SESSION_BUS_ADDRESS to an address that fails at once ("disabled:"), before any
// thread runs: libdbus would otherwise fork the process to run dbus-launch, only to find none,
// and that fork stalls the application's own thread while it connects to the display (the
// process's page tables are copied under its memory lock and its pages made copy-on-write, each
// to be faulted back at its next write): 4 to 5 ms of the start here. The connection fails as it
// would have; the program's child processes (the manual's viewer) find no bus either way.
class StartupWarmUp {
  public:
    // argc and argv are the program's command line, read for the platform it asks Qt for.
    StartupWarmUp(int argc, char** argv);
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;
    void finish();

  private:
    bool m_asksSessionBus;  // set first: the bus's environment is settled before any thread
    std::thread m_fontConfig;
    std::thread m_frequencyLists;
    std::thread m_sessionBus;
};

// The platform the command line (-platform NAME) or else QT_QPA_PLATFORM asks Qt for, as Qt reads
// them: the first of the names, without its options; empty for Qt's default.
std::string RequestedPlatform(int argc, char** argv);
// Whether Qt's accessibility bridge on the platform asks the session bus: the desktop platforms
// (X11 and Wayland, Qt's default among them) do; offscreen, minimal and the like have none.
bool PlatformAsksSessionBus(const std::string& platform);
// Whether libdbus can find no session bus and cannot start one: no bus address (the value of
// DBUS_SESSION_BUS_ADDRESS; null or empty for none), no bus socket ("bus" in runtimeDir, the
// value of XDG_RUNTIME_DIR) and no executable dbus-launch to start one with in any folder of
// launcherPath (colon-separated: where libdbus looks, /usr/bin and then PATH's folders).
bool SessionBusOutOfReach(const char* address, const char* runtimeDir,
                          const std::string& launcherPath);

// A QApplication whose construction has the start-up work done beside it: the warm-up is built
// before the QApplication part.
class WarmedUpApplication : protected StartupWarmUp, public QApplication {
  public:
    WarmedUpApplication(int& argc, char** argv)
        : StartupWarmUp(argc, argv), QApplication(argc, argv) {}
};

// A QApplication whose event delivery catches any exception that escapes an event handler and
// shows its message with the error display (a message box unless replaced); the event loop then
// goes on with the next event. An exception that is not a std::exception shows an empty message.
// The control adapters catch what escapes a control's handler themselves (Qt's signal delivery
// must not be unwound by an exception) and hand it to showException(); notify() catches whatever
// else escapes an event. It also sets the widget style the fixed layout of the window is drawn for,
// the program's identity on the desktop (name, display name, desktop file name, icon) and loads
// Qt's own translations for the user's locale. The font configuration is loaded meanwhile
// (WarmedUpApplication) and is ready when the constructor returns. The program's icon is set
// just after the first paint of any window, so that drawing it does not delay the window.
class VantrelApplication : public WarmedUpApplication {
    Q_OBJECT

  public:
    VantrelApplication(int& argc, char** argv);
    ~VantrelApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error with this application's display.
    void showError(const std::string& message);
    // The application's standard display of an error, for every part of the program: the
    // display of the running VantrelApplication, or a message box where the application object
    // is a plain QApplication.
    static void showStandardError(const std::string& message);
    // Shows a caught exception with the standard display: the message of a std::exception, an
    // empty message for any other.
    static void showException(const std::exception_ptr& exception);
    // Replaces the display (tests); nullptr restores the message box. Not owned.
    void setErrorDisplay(vantrel::ErrorDisplay* display);

    // The file of Qt's own translations loaded for the user's locale; empty when there is none
    // (an English or C locale, or no translations installed).
    QString qtTranslation() const { return m_qtTranslation; }
    // Qt's own texts in `language` instead (where Qt has them; none for English, Qt's own):
    // for a language the user chose on the command line.
    void useQtTexts(const QLocale& language);

  private:
    std::jthread m_fontDatabase;  // reads the font database while the window is built
    bool m_iconSet = false;       // the window icon is set, or will be at the next event
    QString m_qtTranslation;
    std::unique_ptr<vantrel::ErrorDisplay> m_messageBox;
    vantrel::ErrorDisplay* m_display;
};

// The options of both programs' command lines:
//   --record-dir DIR   where record files are created (default: the current directory)
//   --lang ru|en       the language of the window's texts (default: the interface language's)
//   --view [FILE...]   the record viewer on these files instead of the bench's window
//   --scpi [ADDR:]PORT the SCPI server (app/scpi/scpi_server.h); off when not given
//   --help, --version
//   --mqtt URL and its companions (broker_face.h)
struct VantrelOptions {
    std::string recordDirectory;  // absolute, or empty for the current directory
    std::optional<vantrel::qt::InterfaceLanguage> language;  // empty: the desktop's choice
    bool view = false;
    std::vector<std::string> viewFiles;  // as given
    std::optional<vantrel::qt::ScpiEndpoint> scpi;
    std::optional<vantrel::mqtt::PublisherOptions> broker;  // set: publish to the broker
};

// The descriptions the help texts of the two programs start with.
inline constexpr char kVantrelDescription[] =
    "Drives the logger, the generator and the frequency meter, and records their readings.";
inline constexpr char kDemoDescription[] =
    "Opens the Vantrel window on a simulated bench: a logger, a generator and a frequency meter "
    "modelled in the program, with a bench window that plugs, unplugs and wedges them and sets "
    "the logger's input signals. Needs no instrument and no access rights.";

// What the arguments (program name first) ask for, or the text to print and the exit code when
// the program is not to run: the help or version text (code 0), or the reason a command line is
// refused and the usage line (code 1): an unknown option, a missing value, a record directory
// that is not one, an SCPI address that is not one, a language that is neither ru nor en.
// `description` starts the help text.
struct ParsedCommandLine {
    VantrelOptions options;
    std::optional<int> exitCode;  // set: print `message` and exit with it
    std::string message;
};
ParsedCommandLine ParseCommandLine(const QStringList& arguments,
                                   const char* description = kVantrelDescription);

// The command line answered before the window's application exists, so that no answer needs a
// display and none comes while a thread runs: --help and --version print their text to stdout
// and return 0; a refused command line prints its reason and the usage line to stderr and
// returns 1. Qt's own options (-platform, -style, ...) are left for the application. Returns
// nothing for a command line that runs.
std::optional<int> AnswerCommandLine(int argc, char** argv,
                                     const char* description = kVantrelDescription);

// The command line of the running application (Qt's options taken out); prints and exits the
// process when it is not to run (help to stdout, errors to stderr). After AnswerCommandLine()
// it always runs.
VantrelOptions CommandLineOptions(const char* description = kVantrelDescription);

// Puts the window's texts in the language the options name, or else the interface language's
// (QLocale::uiLanguages()); call it before the window is built.
void UseInterfaceLanguage(VantrelApplication& app, const VantrelOptions& options);
// Creates the main window, shows it and runs the event loop until the main window is closed,
// then destroys the window. An exception that escapes the creation or the loop ends the run and
// is shown (its message, or an empty one when it is not a std::exception). The result is always
// 0, the exit code of the program.
int RunVantrel(VantrelApplication& app,
               const std::function<std::unique_ptr<QWidget>()>& createMainWindow);
