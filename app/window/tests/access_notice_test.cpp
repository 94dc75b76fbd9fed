// The permission notice's advice from where the udev rule is: in place (the likely reasons), to
// be copied (the commands, with the installed or the checkout's rule), or nowhere; and the
// finder of the rule on a folder of fixtures, an unreadable rule among them.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

#include "app/window/access_notice.h"

using vantrel::qt::AccessRefusedText;
using vantrel::qt::FindRule;
using vantrel::qt::RulePlaces;

// Checks the advice text AccessRefusedText builds for a refused device and the files FindRule
// picks from lists of candidate paths. QtTest runs advice() once for each row of advice_data(),
// where a row gives three rule places plus the fragments the text must and must not contain. The
// finder's test works on files it creates in a temporary folder, so the two tests share no state
// and can run in either order.
class AccessNoticeTest : public QObject {
    Q_OBJECT

  private slots:
    // An empty string in one of the three place columns means that no rule was found there.
    void advice_data() {
        QTest::addColumn<QString>("inPlace");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("checkout");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("doesNotSay");
        const QString cp = QStringLiteral("sudo cp ");
        const QString trigger = QStringLiteral("sudo udevadm trigger --subsystem-match=hidraw");
        QTest::newRow("package")
            << "/usr/lib/udev/rules.d/70-vantrel.rules"
            << ""
            << ""
            << QStringList{"Правило udev установлено: /usr/lib/udev/rules.d/70-vantrel.rules",
                           "SSH", "подключите его заново", trigger}
            << QStringList{cp};
        // Two places are filled: the rule in place must win, so neither a copy command nor the
        // checkout's path may appear.
        QTest::newRow("in place over a checkout")
            << "/etc/udev/rules.d/70-vantrel.rules"
            << ""
            << "/src/vantrel/packaging/70-vantrel.rules"
            << QStringList{"Правило udev установлено: /etc/udev/rules.d/70-vantrel.rules"}
            << QStringList{cp, "/src/vantrel"};
        // "установлено" must be absent because a rule found here still has to be copied to
        // /etc/udev/rules.d/.
        QTest::newRow("cmake --install to /usr/local")
            << "" << "/usr/local/lib/udev/rules.d/70-vantrel.rules" << ""
            << QStringList{"sudo cp /usr/local/lib/udev/rules.d/70-vantrel.rules /etc/udev/rules.d/",
                           "sudo udevadm control --reload", trigger}
            << QStringList{"установлено", "packaging/"};
        QTest::newRow("build tree")
            << ""
            << ""
            << "/src/vantrel/packaging/70-vantrel.rules"
            << QStringList{"sudo cp /src/vantrel/packaging/70-vantrel.rules /etc/udev/rules.d/",
                           "sudo udevadm control --reload", trigger}
            << QStringList{"установлено"};
        QTest::newRow("nowhere") << ""
                                 << ""
                                 << ""
                                 << QStringList{"70-vantrel.rules не найдено",
                                                "установите пакет vantrel заново"}
                                 << QStringList{cp};
    }
    void advice() {
        QFETCH(QString, inPlace);
        QFETCH(QString, installed);
        QFETCH(QString, checkout);
        QFETCH(QStringList, says);
        QFETCH(QStringList, doesNotSay);
        // All three members are strings, so a swapped order would still compile; it has to be in
        // place, installed, checkout.
        const RulePlaces rule{inPlace.toStdString(), installed.toStdString(),
                              checkout.toStdString()};
        const QString text =
            QString::fromStdString(AccessRefusedText("/dev/hidraw3", EACCES, rule));
        // strerror() gives bytes in the locale's encoding, hence fromLocal8Bit(); building the
        // expected text from the same errno keeps the check independent of the system's language.
        QVERIFY2(
            text.startsWith(QStringLiteral("Прибор подключён, но открыть его нельзя: "
                                           "/dev/hidraw3 (") +
                            QString::fromLocal8Bit(std::strerror(EACCES)) + QStringLiteral(").")),
            qPrintable(text));
        // QVERIFY2 leaves the function at the first failure, so the message carries the fragment
        // followed by the whole text.
        for (const QString& s : says) {
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral("\n---\n") + text));
        }
        for (const QString& s : doesNotSay) {
            QVERIFY2(!text.contains(s), qPrintable(s + QStringLiteral("\n---\n") + text));
        }
    }

    // The first existing file of each list; a folder of that name, a missing one, or a rule in a
    // folder that cannot be looked into are not there; an unreadable rule is (udev reads it as
    // root).
    void findsTheFirstRuleOfEachList() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto path = [&dir](const char* name) { return dir.filePath(name).toStdString(); };
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a-folder")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("closed")));
        // The files must exist before the modes change, since a folder with mode 0 takes no new
        // file from an ordinary user.
        for (const char* name : {"unreadable.rules", "plain.rules", "closed/hidden.rules"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        ::chmod(path("unreadable.rules").c_str(), 0);
        ::chmod(path("closed").c_str(), 0);
        // Probed while the folder is still closed: F_OK fails only if the folder cannot be
        // searched.
        const bool closedIsClosed = ::access(path("closed/hidden.rules").c_str(), F_OK) != 0;

        const RulePlaces found =
            FindRule({path("missing.rules"), path("a-folder"), path("unreadable.rules")},
                     {path("closed/hidden.rules"), path("plain.rules")}, path("missing.rules"));
        ::chmod(path("closed").c_str(), 0755);
        // The folder's mode is restored before the first comparison, because a failing QCOMPARE
        // returns at once and the temporary folder could then not be cleaned up.
        QCOMPARE(found.inPlace, path("unreadable.rules"));
        if (closedIsClosed) {  // root looks into any folder
            QCOMPARE(found.installed, path("plain.rules"));
        }
        // The checkout is a single path, not a list; a missing one comes back as the empty string.
        QCOMPARE(found.checkout, std::string());
    }
};

QTEST_MAIN(AccessNoticeTest)
#include "access_notice_test.moc"
