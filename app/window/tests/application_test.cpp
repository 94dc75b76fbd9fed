// The application object: an exception escaping a handler is shown and the loop goes on; the
// run helper ends when the main window closes and always returns 0.
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window/ostrel.h"
#include "app/window/qt_controls.h"
#include "app/window/vantrel_application.h"
#include "link/fake_hid_device.h"
#include "null_hid_controller.h"

namespace {

// Messages are kept in arrival order and nothing is dropped or merged, so a test can check both
// how often an error was shown and its exact text.
class RecordingDisplay : public vantrel::ErrorDisplay {
  public:
    void showError(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// The cast succeeds only because main() builds a VantrelApplication before any test runs. With a
// plain QApplication it would give null, and the dereference here would be undefined.
VantrelApplication& app() {
    return *qobject_cast<VantrelApplication*>(QCoreApplication::instance());
}

}  // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees
    // messages left by an earlier one.
    void init() {
        // Assigning a fresh object empties the list in place. The address of m_display stays the
        // same for the whole run, so the pointer handed to the application stays valid.
        m_display = RecordingDisplay{};
        app().setErrorDisplay(&m_display);
    }
    // Detaches the display after each test, also a failed one, so the application holds no pointer
    // to it by the time main() destroys the test object.
    void cleanup() { app().setErrorDisplay(nullptr); }

    // A control's handler that throws (as the register panel's number conversion does) shows
    // the message; the next click runs the handler again.
    void exceptionFromAControlHandlerIsShownAndTheLoopGoesOn() {
        QWidget parent;
        parent.resize(200, 100);
        auto* widget = new QPushButton("Calibr.", &parent);
        widget->setGeometry(10, 10, 50, 20);
        parent.show();
        // Declared after parent, which owns the widget, so the wrapper is destroyed while its
        // widget still exists.
        vantrel::qt::QtButton button(widget);
        int runs = 0;
        button.onClick([&] {
            // Counted before the throw. An increment after it would never be reached, and runs
            // would stay 0.
            ++runs;
            throw std::invalid_argument("'12x' is not a valid integer value");
        });
        QTest::mouseClick(widget, Qt::LeftButton);
        // The second click is the real check: it is reached and handled only if the first
        // exception left both the event delivery and the button's connection intact.
        QTest::mouseClick(widget, Qt::LeftButton);
        QCOMPARE(runs, 2);
        QCOMPARE(m_display.messages,
                 (std::vector<std::string>{"'12x' is not a valid integer value",
                                           "'12x' is not a valid integer value"}));
    }

    // Any other event whose handler throws: shown by the application's delivery of events; an
    // exception that is not a std::exception shows an empty message.
    void exceptionFromAnEventIsShownAndTheLoopGoesOn() {
        // Set by the last of three zero-delay timers. The test relies on them firing in the order
        // they were started, so once this is true both throwing handlers have already run.
        bool later = false;
        QTimer::singleShot(0, [] { throw std::runtime_error("boom"); });
        QTimer::singleShot(0, [] { throw 42; });
        QTimer::singleShot(0, [&] { later = true; });
        // Spins the event loop until the flag is set or the macro's timeout passes. The timers
        // cannot fire before this line, because nothing earlier processes events.
        QTRY_VERIFY(later);
        QCOMPARE(m_display.messages, (std::vector<std::string>{"boom", ""}));
    }

    // The program's own error message (the hidden register panel's number conversion) goes to
    // the same display as an escaped exception.
    void programErrorIsShownOnTheApplicationsDisplay() {
        // Declared before the window, which is built on it, so it is destroyed after the window.
        NullHidController hid;
        TOstrel window(hid);
        auto generator = std::make_shared<vantrel::FakeHidDevice>(
            "Vantrel Instruments",
            vantrel::ProductNamesOf(vantrel::InstrumentKind::Generator).current);
        hid.arrival(generator);
        // Confirms that the arrival was taken as a generator before the edit is touched. If it was
        // not, the test stops here rather than at a confusing message count.
        QCOMPARE(window.controls().QXGenerator_Label->fontColor(), vantrel::colors::Green);
        // The edit is found by object name, which also works for a hidden widget. setText() emits
        // textChanged at once, so the error must be on the display when the call returns, without
        // an event loop.
        window.findChild<QLineEdit*>("AddrEdit")->setText("12x");
        // Checked before the element is read: QCOMPARE leaves the function on a mismatch, so the
        // index 0 below is never used on an empty list.
        QCOMPARE(m_display.messages.size(), std::size_t{1});
        QVERIFY(m_display.messages[0].find("'12x'") != std::string::npos);
    }

    void runEndsWhenTheMainWindowClosesAndReturnsZero() {
        NullHidController hid;
        QWidget other;  // another open window (a demo's bench) does not keep the run going
        other.show();
        // A QPointer turns null when its object is destroyed, so it can be asked after the run
        // whether the window is gone. A raw pointer would just dangle.
        QPointer<TOstrel> seen;
        const int code = RunVantrel(app(), [&] {
            auto window = std::make_unique<TOstrel>(hid);
            seen = window.get();
            // The close is queued, so it happens once the loop is running and not while the
            // factory still holds the window. The window is also the timer's context, so the shot
            // is dropped if the window dies first.
            QTimer::singleShot(0, window.get(), &QWidget::close);
            return window;
        });
        QCOMPARE(code, 0);
        QVERIFY(seen.isNull());  // destroyed (and FormDestroy run) before the run returned
        QVERIFY(m_display.messages.empty());
    }

    void failedStartIsShownAndReturnsZero() {
        // The return type has to be written out: the body only throws, so it would be deduced as
        // void and not fit a factory of windows.
        const int code = RunVantrel(app(), []() -> std::unique_ptr<QWidget> {
            throw std::runtime_error("no window today");
        });
        QCOMPARE(code, 0);
        QCOMPARE(m_display.messages, (std::vector<std::string>{"no window today"}));
    }

    // --record-dir DIR: an existing directory, taken as an absolute path; everything else the
    // command line may hold that is not to run prints its text and names its exit code.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");  // -1: runs
        // Has two readings: for a row that runs it is the exact directory expected, for a row that
        // exits it is a piece of text the message must contain.
        QTest::addColumn<QString>("directoryOrMessage");
        const QString tmp = QDir::tempPath();
        // The null string compares equal to an empty recordDirectory, since QString's comparison
        // does not tell null from empty.
        QTest::newRow("none") << QStringList{"vantrel"} << -1 << QString();
        QTest::newRow("absolute") << QStringList{"vantrel", "--record-dir", tmp} << -1 << tmp;
        QTest::newRow("relative") << QStringList{"vantrel", "--record-dir=."} << -1
                                  << QDir::currentPath();
        QTest::newRow("help") << QStringList{"vantrel", "--help"} << 0 << "--record-dir <DIR>";
        QTest::newRow("help-all") << QStringList{"vantrel", "--help-all"} << 0
                                  << "--record-dir <DIR>";
        QTest::newRow("missing value")
            << QStringList{"vantrel", "--record-dir"} << 1 << "record-dir";
        QTest::newRow("no such directory")
            << QStringList{"vantrel", "--record-dir", tmp + "/vantrel-no-such-dir"} << 1
            << "not a directory";
        // A path that exists but is a file must be refused with the same words as one that does
        // not exist.
        QTest::newRow("a file") << QStringList{"vantrel", "--record-dir", "/etc/hostname"} << 1
                                << "not a directory";
        QTest::newRow("unknown option")
            << QStringList{"vantrel", "--recorddir=x"} << 1 << "recorddir";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, directoryOrMessage);
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        if (exitCode < 0) {
            // Asks whether the optional holds a value, not whether that value is zero. For --help
            // it holds 0, which still means that the program must not run.
            QVERIFY(!parsed.exitCode);
            QCOMPARE(QString::fromStdString(parsed.options.recordDirectory), directoryOrMessage);
        } else {
            QCOMPARE(parsed.exitCode, std::optional<int>(exitCode));
            QVERIFY2(QString::fromStdString(parsed.message).contains(directoryOrMessage),
                     parsed.message.c_str());
        }
    }

    // The platform Qt will be asked for, read before the application exists (the session bus is
    // connected at start only where Qt's accessibility bridge will ask it): the command line's
    // -platform over QT_QPA_PLATFORM, the first of a list, without options.
    void requestedPlatform_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("environment");  // null: QT_QPA_PLATFORM unset
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("asksSessionBus");
        const QStringList none{"vantrel"};
        QTest::newRow("default") << none << QByteArray() << "" << true;
        QTest::newRow("empty") << none << QByteArray("") << "" << true;
        QTest::newRow("xcb") << none << QByteArray("xcb") << "xcb" << true;
        // What follows the colon is a plugin option and is cut off: "xcb:nograb" gives "xcb".
        QTest::newRow("xcb options") << none << QByteArray("xcb:nograb") << "xcb" << true;
        QTest::newRow("wayland list") << none << QByteArray("wayland;xcb") << "wayland" << true;
        QTest::newRow("wayland-egl") << none << QByteArray("wayland-egl") << "wayland-egl" << true;
        QTest::newRow("offscreen") << none << QByteArray("offscreen") << "offscreen" << false;
        QTest::newRow("minimal") << none << QByteArray("minimal") << "minimal" << false;
        QTest::newRow("argument over environment")
            << QStringList{"vantrel", "-platform", "offscreen"} << QByteArray("xcb") << "offscreen"
            << false;
        QTest::newRow("two dashes") << QStringList{"vantrel", "--platform", "xcb"}
                                    << QByteArray("offscreen") << "xcb" << true;
        QTest::newRow("last argument counts")
            << QStringList{"vantrel", "-platform", "xcb", "-platform", "vnc"} << QByteArray()
            << "vnc" << false;
        // A trailing -platform has nothing to offer, so the environment's value is used as if the
        // argument were absent.
        QTest::newRow("argument without a value")
            << QStringList{"vantrel", "-platform"} << QByteArray("offscreen") << "offscreen"
            << false;
        QTest::newRow("a value, not an option")
            << QStringList{"vantrel", "--record-dir", "-platform"} << QByteArray() << "" << true;
    }
    void requestedPlatform() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, environment);
        QFETCH(QString, platform);
        QFETCH(bool, asksSessionBus);
        const QByteArray previous = qgetenv("QT_QPA_PLATFORM");
        // Kept beside the value so that a variable set to an empty string is put back as empty and
        // not removed.
        const bool wasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
        // QCOMPARE returns from the function on failure, so the restoring is tied to scope exit.
        // Otherwise one failed row would leave its platform in the environment for the rows after
        // it.
        const auto restore = qScopeGuard([&] {
            if (wasSet) {
                qputenv("QT_QPA_PLATFORM", previous);
            } else {
                qunsetenv("QT_QPA_PLATFORM");
            }
        });
        // isNull(), not isEmpty(): the "empty" row must set the variable to an empty string, while
        // the null rows must remove it.
        if (environment.isNull()) {
            qunsetenv("QT_QPA_PLATFORM");
        } else {
            qputenv("QT_QPA_PLATFORM", environment);
        }
        // Owns the text that argv points into, so it must outlive the call. It is filled
        // completely before any pointer is taken, so no later growth can move short-lived data
        // under them.
        std::vector<QByteArray> bytes;
        bytes.reserve(static_cast<std::size_t>(arguments.size()));
        for (const QString& argument : arguments) {
            bytes.push_back(argument.toUtf8());
        }
        std::vector<char*> argv;
        argv.reserve(bytes.size() + 1);
        for (QByteArray& argument : bytes) {
            argv.push_back(argument.data());
        }
        // Ends the array as main()'s argv ends. The count passed on comes from bytes and leaves
        // this entry out.
        argv.push_back(nullptr);
        const std::string requested =
            ::RequestedPlatform(static_cast<int>(bytes.size()), argv.data());
        QCOMPARE(QString::fromStdString(requested), platform);
        QCOMPARE(PlatformAsksSessionBus(requested), asksSessionBus);
    }

    // libdbus is kept from looking for a session bus only where it could find none: no
    // address, no socket in the runtime folder, no launcher it could run.
    void sessionBusOutOfReach_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("runtimeDir");    // under the test's folder; empty: unset
        QTest::addColumn<QString>("launcherPath");  // folders under the test's folder
        QTest::addColumn<bool>("outOfReach");
        const QString none;
        QTest::newRow("nothing") << QByteArray() << none << none << true;
        QTest::newRow("an address")
            << QByteArray("unix:path=/run/user/1000/bus") << none << none << false;
        QTest::newRow("an empty address") << QByteArray("") << none << none << true;
        QTest::newRow("a socket in the runtime folder")
            << QByteArray() << QStringLiteral("runtime") << none << false;
        QTest::newRow("a runtime folder without one")
            << QByteArray() << QStringLiteral("empty") << none << true;
        QTest::newRow("a launcher") << QByteArray() << none << QStringLiteral("launcher") << false;
        // The search must get past a folder without a launcher, a folder that does not exist and
        // an empty entry before it finds the one in the last folder.
        QTest::newRow("a launcher in a later folder")
            << QByteArray() << none << QStringLiteral("empty:missing::launcher") << false;
        QTest::newRow("a launcher that does not run")
            << QByteArray() << none << QStringLiteral("unrunnable") << true;
        QTest::newRow("no launcher in the folders")
            << QByteArray() << QStringLiteral("empty") << QStringLiteral("empty:missing") << true;
    }
    void sessionBusOutOfReach() {
        QFETCH(QByteArray, address);
        QFETCH(QString, runtimeDir);
        QFETCH(QString, launcherPath);
        QFETCH(bool, outOfReach);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        // Every row gets the same tree, and only the arguments pick which parts of it are seen.
        // "missing" is deliberately not among the folders.
        for (const char* folder : {"runtime", "empty", "launcher", "unrunnable"}) {
            QVERIFY(dir.mkdir(QString::fromLatin1(folder)));
        }
        // Permissions are set explicitly after creation, so the result does not depend on the
        // process's umask. It returns false if either step fails.
        const auto touch = [&dir](const QString& name, QFile::Permissions permissions) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.setPermissions(permissions);
        };
        // This is an ordinary file, not a socket, so the row that expects a bus here relies on the
        // name's presence being enough.
        QVERIFY(touch(QStringLiteral("runtime/bus"), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(touch(QStringLiteral("launcher/dbus-launch"),
                      QFile::ReadOwner | QFile::ExeOwner | QFile::ExeUser));
        QVERIFY(touch(QStringLiteral("unrunnable/dbus-launch"), QFile::ReadOwner));
        QStringList folders;
        for (const QString& folder : launcherPath.split(QLatin1Char(':'))) {
            // Empty entries stay empty, because filePath() would turn one into the root folder
            // itself. "empty:missing::launcher" becomes three full paths with the gap still
            // between the second and third.
            folders << (folder.isEmpty() ? folder : dir.filePath(folder));
        }
        // Held in a named variable so that the c_str() pointer below stays valid throughout the
        // call.
        const std::string runtime =
            runtimeDir.isEmpty() ? std::string() : dir.filePath(runtimeDir).toStdString();
        // Null stands for an unset variable, as getenv() reports it. An empty but non-null address
        // goes through as "", which keeps those two rows distinct.
        QCOMPARE(SessionBusOutOfReach(address.isNull() ? nullptr : address.constData(),
                                      runtimeDir.isEmpty() ? nullptr : runtime.c_str(),
                                      folders.join(QLatin1Char(':')).toStdString()),
                 outOfReach);
    }

  private:
    RecordingDisplay m_display;
};

// Written out instead of using QTEST_MAIN, which would create a plain QApplication. The
// application is built first and so destroyed last, after the test object and its display.
int main(int argc, char** argv) {
    VantrelApplication application(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "application_test.moc"
