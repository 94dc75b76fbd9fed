// The record viewer as a user meets it: a lone spike in a million lines shows in the picture
// of the whole file, a file is followed while a record session appends to it (a torn line
// waited for, never shown), every kind of bad file is told with its file and line while the
// readable part is shown, the visible range exports, and the command line opens it.
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>

#include "app/viewer/record_plot.h"
#include "app/viewer/record_source.h"
#include "app/viewer/record_viewer.h"
#include "app/window/vantrel_application.h"
#include "controls/fake_controls.h"
#include "recording/record_session.h"
#include "testsupport/record_file_maker.h"

using vantrel::viewer::RecordPlot;
using vantrel::viewer::RecordViewer;

namespace {

// Runs the event loop until `done` or the time is up; true when done.
template <typename Done>
bool WaitFor(Done done, int ms = 60'000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) {
            return false;
        }
        QTest::qWait(10);
    }
    QTest::qWait(60);  // one more poll of the viewer
    return true;
}

bool IsRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

void WriteFile(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

}  // namespace

class ViewerTest : public QObject {
    Q_OBJECT

  private slots:
    void loneSpikeInAMillionLinesShowsInTheWholePicture() {
        QTemporaryDir dir;
        vantrel::testing::RecordFilePlan plan;
        plan.lines = 1'000'000;
        const auto made = vantrel::testing::MakeRecordFile(dir.path().toStdString(), plan);
        RecordViewer viewer({QString::fromStdString(made.path)});
        viewer.resize(900, 500);
        viewer.show();
        QVERIFY(WaitFor([&] { return viewer.allRead(); }));
        QVERIFY2(viewer.statusText().contains(QStringLiteral("1000000 строк")),
                 qPrintable(viewer.statusText()));
        RecordPlot& plot = *viewer.plot();
        QVERIFY(plot.wholeShown());
        const QImage picture = plot.grab().toImage();
        const QRect r = plot.plotRect();
        const double x = r.left() + static_cast<double>(made.spikeStamp - plot.from()) * r.width() /
                                        static_cast<double>(plot.to() - plot.from());
        // Everything else stays below 5.1 V; the spike reaches 7.5 V. Find the top of the red
        // in each column of the traces.
        int spikeColumns = 0;
        int highest = r.bottom();
        for (int px = r.left() + 1; px < r.right() - 1; ++px) {
            int top = r.bottom();
            for (int py = r.top() + 1; py < r.bottom(); ++py) {
                if (IsRed(picture.pixel(px, py))) {
                    top = py;
                    break;
                }
            }
            highest = std::min(highest, top);
            if (top < r.top() + r.height() / 4) {  // far above the rest of the trace
                ++spikeColumns;
                QVERIFY2(std::abs(px - x) <= 2,
                         qPrintable(QStringLiteral("red at %1, spike at %2").arg(px).arg(x)));
            }
        }
        QCOMPARE(spikeColumns, 1);
        picture.save(QDir::temp().filePath("vantrel-viewer-spike.png"));
    }

    // A long file is read in parts at the same time: the same rows, faults told with the line
    // numbers of the whole file, the same picture.
    void aFileReadInPartsReadsAsOne() {
        QTemporaryDir dir;
        vantrel::testing::RecordFilePlan plan;
        plan.lines = 200'000;
        const auto made = vantrel::testing::MakeRecordFile(dir.path().toStdString(), plan);
        {
            std::ofstream bad(made.path, std::ios::binary | std::ios::app);
            bad << "05032013;250000000;1000;1\r\n";  // line 200001: no 25th hour
        }
        std::vector<QImage> pictures;
        std::vector<std::uint64_t> rows;
        std::vector<std::vector<std::string>> problems;
        for (const std::uint64_t partBytes : {std::uint64_t{1} << 40U, std::uint64_t{1} << 20U}) {
            vantrel::viewer::RecordSource source(made.path, false, 250, partBytes);
            QVERIFY(WaitFor([&] { return source.status().ended; }));
            RecordPlot plot(',');
            plot.resize(600, 300);
            plot.setSources({&source});
            pictures.push_back(plot.grab().toImage());
            rows.push_back(source.status().rows);
            problems.push_back(source.status().problems);
        }
        QCOMPARE(rows[0], std::uint64_t{200'000});
        QCOMPARE(rows[1], rows[0]);
        QCOMPARE(problems[1], problems[0]);
        QCOMPARE(problems[0].size(), std::size_t{1});
        QCOMPARE(problems[0][0].rfind("строка 200001: ", 0), std::size_t{0});
        // Buckets of lines restart where a part does, so a column may differ where a bucket
        // straddles it; the picture is otherwise the same.
        int differing = 0;
        for (int y = 0; y < pictures[0].height(); ++y) {
            for (int x = 0; x < pictures[0].width(); ++x) {
                differing += pictures[0].pixel(x, y) != pictures[1].pixel(x, y) ? 1 : 0;
            }
        }
        QVERIFY2(differing < pictures[0].width() * pictures[0].height() / 200,
                 qPrintable(QString::number(differing)));
    }

    void followsAFileWhileASessionAppends() {
        QTemporaryDir dir;
        vantrel::FakeLabel label;
        vantrel::FakeButton button;
        vantrel::FakeClock clock;
        clock.date = {2013, 3, 5};
        clock.time = {9, 7, 3, 0};
        vantrel::RecordSession session('f', label, button, clock, dir.path().toStdString() + "/");
        session.StartStopClick();
        QVERIFY(session.isOpen());
        const auto line = [&](int i) {
            session.beginLine();
            session.write("05032013;090703" + std::to_string(1000 + i * 10).substr(1) + ";");
            session.write(std::to_string(1000 + i) + ";1");
            session.endLine();
        };
        for (int i = 0; i < 50; ++i) {
            line(i);
        }
        RecordViewer viewer({QString::fromStdString(session.path())});
        viewer.show();
        QVERIFY(
            WaitFor([&] { return viewer.statusText().contains(QStringLiteral(": 50 строк")); }));
        for (int i = 50; i < 80; ++i) {
            line(i);
        }
        QVERIFY(
            WaitFor([&] { return viewer.statusText().contains(QStringLiteral(": 80 строк")); }));
        // A line begun and not yet ended is waited for, never shown half. The session hands
        // its lines to the file whole, so the line is written here in two parts by another
        // writer appending to the file, after the session's last line.
        QFile writer(QString::fromStdString(session.path()));
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
        QVERIFY(writer.write("05032013;090703810;") == 19);
        QVERIFY(WaitFor(
            [&] { return viewer.statusText().contains(QStringLiteral("ждёт конца строки 81")); }));
        QVERIFY(viewer.statusText().contains(QStringLiteral(": 80 строк")));
        QVERIFY(writer.write("1080;0\r\n") == 8);
        writer.close();
        QVERIFY(
            WaitFor([&] { return viewer.statusText().contains(QStringLiteral(": 81 строк")); }));
        QVERIFY(!viewer.statusText().contains(QStringLiteral("ждёт")));
        QVERIFY2(viewer.problemsText().isEmpty(), qPrintable(viewer.problemsText()));
        // The whole view grew with the file: its last line is inside.
        QVERIFY(viewer.plot()->wholeShown());
        QVERIFY(viewer.plot()->to() > vantrel::LocalMilliseconds({2013, 3, 5}, {9, 7, 3, 800}));
        session.StartStopClick();
    }

    void badFilesAreToldWithFileAndLine_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("rows");
        const QByteArray good = "05032013;090703045;1000;1\r\n";
        QTest::newRow("empty") << QByteArray() << "пустой файл"
                               << ": 0 строк";
        QTest::newRow("binary") << QByteArray(
                                       "\x7f"
                                       "ELF\x02\x01\x01\x00\x00\n",
                                       10) +
                                       good
                                << "строка 1: не текст"
                                << ": 1 строк";
        QTest::newRow("another program's CSV")
            << QByteArray("time,value\r\n1,2\r\n") << "строка 2: не строка записи"
            << ": 0 строк";
        QTest::newRow("mixed separators")
            << QByteArray(
                   "05032013;090703045;24;3,766;1,000;7,374;0,980\r\n"
                   "05032013;090703055;24;3.766;1.000;7.374;0.980\r\n")
            << "строка 2: другой десятичный разделитель"
            << ": 1 строк";
        QTest::newRow("out of order")
            << QByteArray("05032013;090703045;1000;1\r\n05032013;090703044;1000;1\r\n")
            << "строка 2: время раньше предыдущей строки"
            << ": 2 строк";
        // The clock put back: the lines left out of the picture until their time passes the
        // last one drawn are told, at the first of them.
        QTest::newRow("clock put back")
            << QByteArray(
                   "05032013;090703045;1000;1\r\n05032013;090704045;1000;1\r\n"
                   "05032013;090703500;1000;1\r\n05032013;090703900;1000;1\r\n"
                   "05032013;090704500;1000;1\r\n")
            << "строка 3 и следующие до 05.03.2013 09:07:04.045 не нарисованы"
            << ": 5 строк";
        QTest::newRow("a date that does not exist")
            << good + QByteArray("30022013;090703045;1000;1\r\n") + good
            << "строка 2: дата или время не существуют"
            << ": 2 строк";
        QTest::newRow("torn last line")
            << good + QByteArray("05032013;0907") << "ждёт конца строки 2"
            << ": 1 строк";
    }
    void badFilesAreToldWithFileAndLine() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        QFETCH(QString, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath("f05032013090703.csv");
        WriteFile(path, bytes.toStdString());
        RecordViewer viewer({path});
        viewer.show();
        QVERIFY(WaitFor([&] { return viewer.allRead(); }));
        const QString all = viewer.statusText() + "\n" + viewer.problemsText();
        QVERIFY2(all.contains(said), qPrintable(all));
        QVERIFY2(viewer.statusText().contains(rows), qPrintable(viewer.statusText()));
        if (said.startsWith(QStringLiteral("строка"))) {
            QVERIFY2(viewer.problemsText().contains(QStringLiteral("f05032013090703.csv: ") + said),
                     qPrintable(viewer.problemsText()));
        }
    }

    void missingFileIsToldAndOthersStillShow() {
        QTemporaryDir dir;
        const QString good = dir.filePath("f05032013090703.csv");
        WriteFile(good, "05032013;090703045;1000;1\r\n05032013;090703145;1001;1\r\n");
        RecordViewer viewer({dir.filePath("none.csv"), good, dir.path()});
        viewer.show();
        QVERIFY(WaitFor([&] { return viewer.allRead(); }));
        QVERIFY2(viewer.statusText().contains(QStringLiteral("none.csv: ")) &&
                     viewer.statusText().contains(QStringLiteral("f05032013090703.csv: 2 строк")) &&
                     viewer.statusText().contains(QStringLiteral("это папка")),
                 qPrintable(viewer.statusText()));
    }

    void exportsTheVisibleRange() {
        QTemporaryDir dir;
        const QString path = dir.filePath("v05032013090703.csv");
        WriteFile(path,
                  "05032013;090703000;24;3,766;1,000;7,374;0,980\r\n"
                  "05032013;090704000;\r\n"
                  "05032013;090705000;30;2,94;4,12;1,000;0,88;1,47;1,000\r\n"
                  "05032013;090709000;28;2,942;4,413;1,000\r\n");
        RecordViewer viewer({path});
        viewer.show();
        QVERIFY(WaitFor([&] { return viewer.allRead(); }));
        viewer.plot()->setRange(vantrel::LocalMilliseconds({2013, 3, 5}, {9, 7, 3, 500}),
                                vantrel::LocalMilliseconds({2013, 3, 5}, {9, 7, 8, 0}));
        const QString out = dir.filePath("out.csv");
        QString reason;
        QVERIFY2(viewer.exportVisible(out, &reason), qPrintable(reason));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral(
                     "time,mode,status,v1_a_V,v1_b_V,c1,v2_a_V,v2_b_V,c2,frequency_Hz,state\r\n"
                     "2013-03-05T09:07:04.000,no_samples,,,,,,,,,\r\n"
                     "2013-03-05T09:07:05.000,8bit_peak,30,2.94,4.12,1.000,0.88,1.47,1.000,,"
                     "\r\n"));
        const QString png = dir.filePath("picture.png");
        QVERIFY(viewer.savePicture(png));
        QCOMPARE(QImage(png).size(), viewer.plot()->size());
    }

    // The save dialog lists the record files themselves: an export onto the recording shown
    // (by its name or another link to it) is refused and leaves it whole; onto another file it
    // replaces that file once written, and leaves no file of its own behind.
    void exportNeverReplacesTheRecordingItReads() {
        QTemporaryDir dir;
        const QString path = dir.filePath("f05032013090703.csv");
        const QByteArray lines = "05032013;090703000;1000;0\r\n05032013;090704000;1001;0\r\n";
        WriteFile(path, lines.constData());
        const QString link = dir.filePath("same.csv");
        QVERIFY(::link(path.toLocal8Bit().constData(), link.toLocal8Bit().constData()) == 0);
        RecordViewer viewer({path});
        viewer.show();
        QVERIFY(WaitFor([&] { return viewer.allRead(); }));
        const auto bytesOf = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
        };
        for (const QString& target : {path, link}) {
            QString reason;
            QVERIFY(!viewer.exportVisible(target, &reason));
            QVERIFY2(reason.contains(target), qPrintable(reason));
            QCOMPARE(bytesOf(path), lines);
        }
        const QString other = dir.filePath("other.csv");
        WriteFile(other, "old\r\n");
        QString reason;
        QVERIFY2(viewer.exportVisible(other, &reason), qPrintable(reason));
        QVERIFY(bytesOf(other).startsWith("time,mode,status,"));
        QVERIFY(bytesOf(other).contains("1001"));
        QVERIFY(!viewer.exportVisible(dir.filePath("no/such/folder.csv"), &reason));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);  // the record, its link, other
    }

    void commandLineOpensTheViewer() {
        const ParsedCommandLine parsed =
            ParseCommandLine({QStringLiteral("vantrel"), QStringLiteral("--view"),
                              QStringLiteral("a.csv"), QStringLiteral("b.csv")});
        QVERIFY(!parsed.exitCode);
        QVERIFY(parsed.options.view);
        QCOMPARE(parsed.options.viewFiles, (std::vector<std::string>{"a.csv", "b.csv"}));
        const ParsedCommandLine plain = ParseCommandLine({QStringLiteral("vantrel")});
        QVERIFY(!plain.options.view);
    }
};

QTEST_MAIN(ViewerTest)
#include "viewer_test.moc"
