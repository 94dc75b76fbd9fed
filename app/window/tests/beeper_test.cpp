// The alarm sound: the sound service is opened once; without a device every beep is the bell,
// and nothing is printed per beep (it was eight lines of the sound library per beep).
#include <unistd.h>

#include <QTemporaryFile>
#include <QtTest>
#include <cstdio>

#include "app/window/qt_services.h"

namespace {

// Everything written to stderr (fd 2) while it lives, for read() afterwards.
class StderrCapture {
  public:
    StderrCapture() {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QByteArray read() {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

  private:
    void restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

}  // namespace

class BeeperTest : public QObject {
    Q_OBJECT

  private slots:
    // Whatever this machine has: a device plays every beep, none gives 30 bells; either way
    // stderr stays empty.
    void thirtyBeepsPrintNothing() {
        int bells = 0;
        StderrCapture err;
        {
            vantrel::qt::CanberraBeeper beeper([&bells] { ++bells; });
            for (int i = 0; i < 30; ++i) {
                beeper.beep();
            }
            QVERIFY(bells == 0 || bells == 30);
            QCOMPARE(beeper.soundService(), bells == 0);
        }
        const QByteArray printed = err.read();
        QVERIFY2(printed.isEmpty(), printed.constData());
    }

    // A sound service that cannot be opened (CANBERRA_DRIVER names no driver in this run):
    // the bell at every beep, silently.
    void withoutASoundServiceEveryBeepIsTheBell() {
        if (qEnvironmentVariable("CANBERRA_DRIVER") != QStringLiteral("vantrel-no-driver")) {
            QSKIP("run with CANBERRA_DRIVER=vantrel-no-driver");
        }
        int bells = 0;
        StderrCapture err;
        {
            vantrel::qt::CanberraBeeper beeper([&bells] { ++bells; });
            QVERIFY(!beeper.soundService());
            for (int i = 0; i < 30; ++i) {
                beeper.beep();
            }
        }
        QCOMPARE(bells, 30);
        QCOMPARE(err.read(), QByteArray());
    }
};

QTEST_MAIN(BeeperTest)
#include "beeper_test.moc"
