// Why something fails, said where the user and the developer look: the notice of an instrument's
// node this user may not open (made unreadable here, the test dropping to an unprivileged user
// as root may open anything), once per node; and the logging categories, quiet by default and
// switched on by rules.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/hid/access_watch.h"
#include "app/hid/hid_log.h"
#include "app/window/access_notice.h"
#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
#include "app/window/window_log.h"
#include "link/fake_hid_device.h"
#include "null_hid_controller.h"

using vantrel::hid::AccessWatch;
using vantrel::hid::HidNodeInfo;
using vantrel::qt::AccessRefusedText;
using vantrel::qt::FindRule;

namespace {

// Root may open any node: an unprivileged effective user while it lives (as the recording tests
// do); a user who is not root is refused by the mode alone.
class Unprivileged {
  public:
    Unprivileged() : m_root(::geteuid() == 0) {
        if (m_root) {
            m_dropped = ::seteuid(65534) == 0;
        }
    }
    ~Unprivileged() {
        if (m_root && m_dropped) {
            (void)::seteuid(0);
        }
    }
    bool refusesModes() const { return !m_root || m_dropped; }

  private:
    bool m_root;
    bool m_dropped = false;
};

HidNodeInfo nodeInfo(const QString& path, std::uint16_t productId = 0x4173) {
    HidNodeInfo info;
    info.devnode = path.toStdString();
    info.syspath = "/sys/devices/test/" + info.devnode;
    info.ids.bus = 3;
    info.ids.vendorId = 0x20A0;
    info.ids.productId = productId;
    return info;
}

QString makeNode(const QTemporaryDir& dir, const QString& name, int mode) {
    QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.close();
    ::chmod(path.toLocal8Bit().constData(), static_cast<mode_t>(mode));
    return path;
}

std::vector<QMessageBox*> notices(const QWidget& window) {
    std::vector<QMessageBox*> found;
    for (QMessageBox* box :
         window.findChildren<QMessageBox*>(QStringLiteral("AccessRefusedNotice"))) {
        if (box->isVisible()) {
            found.push_back(box);
        }
    }
    return found;
}

struct Captured {
    QString category;
    QString message;
};
std::vector<Captured>* g_captured = nullptr;

void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (g_captured != nullptr) {
        g_captured->push_back({QString::fromLatin1(context.category), message});
    }
}

}  // namespace

class DiagnosticsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { m_window = std::make_unique<TOstrel>(m_hid); }
    void cleanup() {
        m_window.reset();
        QLoggingCategory::setFilterRules(QString());
    }

    void permissionNoticeOncePerUnreadableNode() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ::chmod(dir.path().toLocal8Bit().constData(), 0755);
        const QString unreadable = makeNode(dir, QStringLiteral("hidraw7"), 0600);
        const QString other = makeNode(dir, QStringLiteral("hidraw8"), 0600);
        const QString open = makeNode(dir, QStringLiteral("hidraw9"), 0666);

        AccessWatch watch;
        std::vector<std::string> told;
        watch.setHandler([&](const std::string& node, int error) {
            told.push_back(node);
            m_window->showAccessRefused(node, error);
        });
        {
            Unprivileged user;
            if (!user.refusesModes()) {
                QSKIP("cannot drop the right to open any file");
            }
            watch.nodeAppeared(nodeInfo(unreadable));
            watch.nodeAppeared(nodeInfo(unreadable));            // the same node again: once
            watch.nodeAppeared(nodeInfo(other, 0x1234));         // not an instrument's IDs
            watch.nodeAppeared(nodeInfo(open));                  // opens: nothing to say
            watch.nodeAppeared(nodeInfo(dir.filePath("gone")));  // gone again: not access
        }
        QCOMPARE(told, std::vector<std::string>{unreadable.toStdString()});

        const std::vector<QMessageBox*> shown = notices(*m_window);
        QCOMPARE(shown.size(), std::size_t{1});
        QMessageBox& box = *shown.front();
        QVERIFY(!box.isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);  // the event loop goes on
        const QString text = box.text();
        QVERIFY2(text.contains(unreadable), qPrintable(text));
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(text));
        // What to do, from where this machine has the rule (the texts' own test has the cases).
        QCOMPARE(text.toStdString(),
                 AccessRefusedText(unreadable.toStdString(), EACCES, FindRule()));

        // Unplugged and plugged in again, still refused: said again.
        watch.nodeGone(unreadable.toStdString());
        {
            Unprivileged user;
            watch.nodeAppeared(nodeInfo(unreadable));
        }
        QCOMPARE(told.size(), std::size_t{2});
        QCOMPARE(notices(*m_window).size(), std::size_t{2});
    }

    void categoriesAreQuietByDefault() {
        for (const QLoggingCategory* c : {&vantrelHid(), &vantrelLink(), &vantrelRecording()}) {
            QVERIFY2(!c->isDebugEnabled(), c->categoryName());
            QVERIFY2(!c->isInfoEnabled(), c->categoryName());
        }
        QCOMPARE(QString::fromLatin1(vantrelHid().categoryName()), QStringLiteral("vantrel.hid"));
        QCOMPARE(QString::fromLatin1(vantrelLink().categoryName()), QStringLiteral("vantrel.link"));
        QCOMPARE(QString::fromLatin1(vantrelRecording().categoryName()),
                 QStringLiteral("vantrel.recording"));
    }

    // Switched on, a record file that cannot be created and a device discovery refuses are
    // told in their categories.
    void rulesSwitchTheCategoriesOn() {
        QLoggingCategory::setFilterRules(QStringLiteral("vantrel.*.debug=true"));
        std::vector<Captured> captured;
        g_captured = &captured;
        const QtMessageHandler previous = qInstallMessageHandler(capture);

        m_window.reset();
        m_window = std::make_unique<TOstrel>(m_hid, nullptr, "/nonexistent-vantrel-dir");
        m_window->findChild<QPushButton*>(QStringLiteral("QXLogger_StartStop"))->click();
        QVERIFY(m_hid.arrival);
        m_hid.arrival(std::make_shared<vantrel::FakeHidDevice>("Acme", "QXLogger"));

        qInstallMessageHandler(previous);
        g_captured = nullptr;
        const auto has = [&](const QString& category, const QString& part) {
            for (const Captured& c : captured) {
                if (c.category == category && c.message.contains(part)) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(has(QStringLiteral("vantrel.recording"), QStringLiteral("could not be created")));
        QVERIFY(
            has(QStringLiteral("vantrel.recording"), QStringLiteral("/nonexistent-vantrel-dir/v")));
        QVERIFY(has(QStringLiteral("vantrel.link"),
                    QStringLiteral("\"Acme\" \"QXLogger\": identity test failed")));
    }

  private:
    NullHidController m_hid;
    std::unique_ptr<TOstrel> m_window;
};

int main(int argc, char** argv) {
    VantrelApplication application(argc, argv);
    DiagnosticsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "diagnostics_test.moc"
