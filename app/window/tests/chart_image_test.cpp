// Saving a picture of a chart: the PNG written to a path, the names a picture is offered under, the
// save through the context menu with the dialogs answered by the test, the throttled replot while
// the menu is used, and both charts of the window with their menu beside the double click that
// clears them.
#include <qcustomplot.h>

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/window/chart_image.h"
#include "app/window/ostrel.h"
#include "app/window/qt_chart.h"
#include "app/window/vantrel_application.h"
#include "chart_fixture.h"
#include "controls/controls.h"
#include "null_hid_controller.h"

using namespace vantrel::qt;

namespace {

// Written out here, not taken from the code: a wrong caption must fail.
const QString kSaveImageText = QString::fromUtf8("Сохранить изображение\u2026");
const QByteArray kJunk("not a picture");

// The dialogs of a save, answered from the test; what they were asked is kept.
struct ScriptedDialogs {
    QString answer;        // what the file dialog returns; empty: the user cancels
    bool replace = false;  // the answer to "replace the file?"
    QStringList offered;
    QStringList replaceAsked;
    QStringList failures;

    ChartImageDialogs dialogs() {
        return {[this](QWidget*, const QString& suggested) {
                    offered << suggested;
                    return answer;
                },
                [this](QWidget*, const QString& path) {
                    replaceAsked << path;
                    return replace;
                },
                [this](QWidget*, const QString& message) { failures << message; }};
    }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool hasPixelOf(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

// The file at path is a PNG of the plot: its size, its background in the corner.
void verifyPngOf(const QString& path, const QCustomPlot& plot) {
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), plot.size());
    QCOMPARE(image.pixelColor(image.width() - 2, 1), QColor(11, 11, 11));
}

// Opens the plot's context menu as a right click does.
void requestContextMenu(QWidget* plot) {
    const QPoint at(plot->width() / 2, plot->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, plot->mapToGlobal(at));
    QCoreApplication::sendEvent(plot, &event);
}

// Picks the action in the open menu with the mouse, as the user does.
void choose(QMenu* menu, QAction* action) {
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
}

}  // namespace

class ChartImageTest : public QObject {
    Q_OBJECT

  private slots:
    void pngHoldsTheChartAndItsTrace_data() {
        QTest::addColumn<bool>("oscilloscope");
        QTest::addColumn<int>("series");
        QTest::addColumn<double>("value");
        QTest::addColumn<QColor>("trace");
        QTest::newRow("oscilloscope, input 1") << true << 1 << 4.0 << QColor(255, 0, 0);
        QTest::newRow("oscilloscope, input 2") << true << 0 << 2.0 << QColor(0, 255, 0);
        QTest::newRow("analyser") << false << 0 << 0.5 << QColor(255, 128, 0);
    }
    // The picture is drawn from the points the chart holds, and replaces a file already there.
    void pngHoldsTheChartAndItsTrace() {
        QFETCH(bool, oscilloscope);
        QFETCH(int, series);
        QFETCH(double, value);
        QFETCH(QColor, trace);
        ChartFixture f(oscilloscope);
        for (int i = 0; i < 100; ++i) {
            f.chart->series(series).add(value);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath("chart.png");
        writeFile(path, kJunk);
        QString error;
        QVERIFY2(SaveChartPng(*f.plot, path, &error), qPrintable(error));
        verifyPngOf(path, *f.plot);
        QVERIFY(hasPixelOf(QImage(path), trace));
    }

    void unwritablePathIsRefused_data() {
        QTest::addColumn<QString>("path");  // "blocker" is a regular file, "folder" a directory
        QTest::newRow("parent is a file") << QStringLiteral("blocker/chart.png");
        QTest::newRow("path is a directory") << QStringLiteral("folder");
        QTest::newRow("parent is missing") << QStringLiteral("missing/chart.png");
    }
    // Refused with a reason, and nothing is left behind: no file, no temporary, the files already
    // there untouched. (Tests run as root, who may write anywhere the file system allows.)
    void unwritablePathIsRefused() {
        QFETCH(QString, path);
        ChartFixture f(true);
        QTemporaryDir dir;
        writeFile(dir.filePath("blocker"), kJunk);
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QString error;
        QVERIFY(!SaveChartPng(*f.plot, dir.filePath(path), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({"blocker", "folder"}));
        QCOMPARE(contentsOf(dir.filePath("blocker")), kJunk);
        QVERIFY(QDir(dir.filePath("folder")).isEmpty());
    }

    void offeredNameIsTheChartAndTheTime() {
        const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
        QCOMPARE(ChartImageName("QXLogger_OSC", when),
                 QString("QXLogger_OSC_2024-03-05_07-08-09.png"));
        QCOMPARE(ChartImageName("", when), QString("chart_2024-03-05_07-08-09.png"));
    }

    void pngSuffixIsAppendedWhenMissing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no suffix") << "/tmp/trace"
                                   << "/tmp/trace.png";
        QTest::newRow("png") << "/tmp/trace.png"
                             << "/tmp/trace.png";
        QTest::newRow("PNG") << "/tmp/trace.PNG"
                             << "/tmp/trace.PNG";
        QTest::newRow("other suffix") << "/tmp/trace.jpg"
                                      << "/tmp/trace.jpg.png";
        QTest::newRow("png only in the directory") << "/tmp/a.png/trace"
                                                   << "/tmp/a.png/trace.png";
    }
    void pngSuffixIsAppendedWhenMissing() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(WithPngSuffix(path), expected);
    }

    void saveAsksAndWrites_data() {
        QTest::addColumn<QString>("answer");   // in the temporary directory; empty: cancel
        QTest::addColumn<bool>("existing");    // trace.png is there before
        QTest::addColumn<bool>("replace");     // the answer to "replace?"
        QTest::addColumn<QString>("written");  // the picture expected; empty: none
        QTest::addColumn<bool>("asked");       // "replace?" was asked
        QTest::addColumn<bool>("failure");     // a failure was reported
        QTest::newRow("suffix appended")
            << "trace" << false << false << "trace.png" << false << false;
        QTest::newRow("suffix kept")
            << "trace.PNG" << false << false << "trace.PNG" << false << false;
        QTest::newRow("cancelled") << "" << false << false << "" << false << false;
        QTest::newRow("appended name exists, kept")
            << "trace" << true << false << "" << true << false;
        QTest::newRow("appended name exists, replaced")
            << "trace" << true << true << "trace.png" << true << false;
        // The file dialog has asked about this name itself.
        QTest::newRow("chosen file exists")
            << "trace.png" << true << false << "trace.png" << false << false;
        QTest::newRow("unwritable") << "blocker/trace.png" << false << false << "" << false << true;
    }
    void saveAsksAndWrites() {
        QFETCH(QString, answer);
        QFETCH(bool, existing);
        QFETCH(bool, replace);
        QFETCH(QString, written);
        QFETCH(bool, asked);
        QFETCH(bool, failure);
        ChartFixture f(true);
        f.plot->setObjectName("QXLogger_OSC");
        QTemporaryDir dir;
        writeFile(dir.filePath("blocker"), kJunk);
        if (existing) {
            writeFile(dir.filePath("trace.png"), kJunk);
        }
        ScriptedDialogs d;
        d.answer = answer.isEmpty() ? QString() : dir.filePath(answer);
        d.replace = replace;
        f.chart->imageMenu()->setDialogs(d.dialogs());

        QCOMPARE(f.chart->imageMenu()->saveImage(), !written.isEmpty());

        QCOMPARE(d.offered.size(), 1);
        QVERIFY(QRegularExpression(R"(^QXLogger_OSC_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.png$)")
                    .match(QFileInfo(d.offered[0]).fileName())
                    .hasMatch());
        QCOMPARE(d.replaceAsked, asked ? QStringList{dir.filePath("trace.png")} : QStringList{});
        QCOMPARE(d.failures.size(), failure ? 1 : 0);
        if (failure) {
            QVERIFY(d.failures[0].contains(dir.filePath(answer)));
        }
        if (!written.isEmpty()) {
            verifyPngOf(dir.filePath(written), *f.plot);
        } else if (existing) {
            QCOMPARE(contentsOf(dir.filePath("trace.png")), kJunk);
        } else {
            QVERIFY(!QFileInfo::exists(dir.filePath("trace.png")));
        }
    }

    // The next save offers the directory of the last picture written; a failed one does not
    // move it.
    void nextSaveOffersTheLastDirectory() {
        ChartFixture f(false);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("pictures"));
        writeFile(dir.filePath("blocker"), kJunk);
        ScriptedDialogs d;
        f.chart->imageMenu()->setDialogs(d.dialogs());
        d.answer = dir.filePath("pictures/first.png");
        QVERIFY(f.chart->imageMenu()->saveImage());
        d.answer = dir.filePath("blocker/second.png");
        QVERIFY(!f.chart->imageMenu()->saveImage());
        d.answer.clear();
        f.chart->imageMenu()->saveImage();
        QCOMPARE(d.offered.size(), 3);
        QCOMPARE(QFileInfo(d.offered[1]).absolutePath(), dir.filePath("pictures"));
        QCOMPARE(QFileInfo(d.offered[2]).absolutePath(), dir.filePath("pictures"));
        QVERIFY(QFileInfo(d.offered[0]).fileName().startsWith("chart_"));  // no object name
    }

    // Opening the menu and saving draw nothing on the screen and leave the armed replot armed;
    // the replot of a change goes on while the menu is open.
    void menuLeavesTheThrottledReplotAlone() {
        ChartFixture f(true);
        QSignalSpy replots(&f.chart->replotTimer(), &QTimer::timeout);
        QSignalSpy whole(f.plot.get(), &QCustomPlot::afterReplot);
        QMenu* menu = f.chart->imageMenu()->menu();
        requestContextMenu(f.plot.get());
        QVERIFY(menu->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(replots.count(), 0);
        QVERIFY(!f.chart->replotPending());

        f.chart->series(1).add(3.0);
        QVERIFY(replots.wait(5000));
        QCOMPARE(replots.count(), 1);
        QVERIFY(menu->isVisible());

        f.chart->series(1).add(4.0);  // not 3.0: the second of an equal pair draws nothing new
        QVERIFY(f.chart->replotPending());
        QTemporaryDir dir;
        ScriptedDialogs d;
        d.answer = dir.filePath("trace.png");
        f.chart->imageMenu()->setDialogs(d.dialogs());
        choose(menu, f.chart->imageMenu()->saveImageAction());
        QVERIFY(!menu->isVisible());
        QVERIFY(QFileInfo::exists(d.answer));
        // The armed replot may have fired meanwhile; either way it is the only one.
        if (replots.count() == 1) {
            QVERIFY(replots.wait(5000));
        }
        QCOMPARE(replots.count(), 2);
        QVERIFY(!f.chart->replotPending());
        QCoreApplication::processEvents();
        QCOMPARE(replots.count(), 2);
        QCOMPARE(whole.count(), 0);  // points added redraw the traces alone; saving redraws none
    }

    void windowChartOffersTheSaveAndStillClearsOnDoubleClick_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("traces");  // the series a double click clears
        QTest::addColumn<QString>("picture");    // what the offered name starts with
        QTest::newRow("oscilloscope") << "QXLogger_OSC" << QList<int>{0, 1} << "oscilloscope";
        QTest::newRow("strip chart") << "AnalisatorChart" << QList<int>{0} << "frequency-strip";
    }
    void windowChartOffersTheSaveAndStillClearsOnDoubleClick() {
        QFETCH(QString, name);
        QFETCH(QList<int>, traces);
        QFETCH(QString, picture);
        QTemporaryDir records;
        NullHidController hid;
        TOstrel window(hid, nullptr, records.path().toStdString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* plot = window.findChild<QCustomPlot*>(name);
        QVERIFY(plot != nullptr);
        vantrel::Chart* chart = name == "QXLogger_OSC" ? window.controls().QXLogger_OSC
                                                       : window.controls().AnalisatorChart;

        const QList<QMenu*> menus = plot->findChildren<QMenu*>();
        QCOMPARE(menus.size(), 1);
        QMenu* menu = menus[0];
        // "Пауза" (the hold), then the save, and after a separator the record viewer's entry.
        QCOMPARE(menu->actions().size(), 4);
        QVERIFY(menu->actions()[2]->isSeparator());
        QCOMPARE(menu->actions()[3]->text(), QStringLiteral("Открыть запись…"));
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Пауза"));
        QVERIFY(menu->actions()[0]->isCheckable());
        QAction* save = menu->actions()[1];
        QCOMPARE(save->text(), kSaveImageText);
        QVERIFY(save->isEnabled());

        QTemporaryDir dir;
        ScriptedDialogs d;
        d.answer = dir.filePath("bench");
        auto* imageMenu = plot->findChild<ChartImageMenu*>();
        QVERIFY(imageMenu != nullptr);
        imageMenu->setDialogs(d.dialogs());
        for (int i : traces) {
            chart->series(i).add(1.0);
            chart->series(i).add(0.5);
        }
        requestContextMenu(plot);
        QVERIFY(menu->isVisible());
        choose(menu, save);
        QVERIFY(!menu->isVisible());
        QCOMPARE(d.offered.size(), 1);
        // Offered beside the records, under a name that says what it shows and when.
        const QFileInfo offered(d.offered[0]);
        QCOMPARE(offered.absolutePath(), QDir(records.path()).absolutePath());
        QVERIFY2(
            QRegularExpression(
                QStringLiteral("^%1_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.png$").arg(picture))
                .match(offered.fileName())
                .hasMatch(),
            qPrintable(offered.fileName()));
        QVERIFY(d.failures.isEmpty());
        verifyPngOf(dir.filePath("bench.png"), *plot);

        for (int i : traces) {
            QCOMPARE(chart->series(i).count(), 2);  // saving keeps the points
        }
        QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, plot->rect().center());
        for (int i : traces) {
            QCOMPARE(chart->series(i).count(), 0);
        }
    }
};

int main(int argc, char** argv) {
    VantrelApplication app(argc, argv);
    ChartImageTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "chart_image_test.moc"
