// The charts draw only what is new onto the traces' kept picture: after a long run of sweeps,
// restarts, a mode change mid-sweep, level changes, resizes, a style change, holds, saved
// pictures, the cursor and the chart hidden and shown again, both the widget's picture and what
// the screen shows are, pixel for pixel, what a whole redraw of the same points draws.
#include <qcustomplot.h>

#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstdint>
#include <memory>

#include "app/window/chart_image.h"
#include "app/window/qt_chart.h"

using namespace vantrel::qt;

namespace {

constexpr int kSweep = 1000;  // the oscilloscope's points a sweep
constexpr int kStrip = 100;   // the strip chart's

// A plot of the window's size with one of its charts, replotting as soon as the event loop
// runs (the delay does not change what is drawn).
struct Chart {
    explicit Chart(bool oscilloscope) : points(oscilloscope ? kSweep : kStrip) {
        plot.resize(oscilloscope ? QSize(518, 252) : QSize(300, 38));
        if (oscilloscope) {
            SetUpOscilloscope(plot);
        } else {
            SetUpAnalyser(plot);
        }
        chart =
            std::make_unique<QtChart>(&plot, oscilloscope ? OscilloscopeSeries() : AnalyserSeries(),
                                      CursorBoxLayout::Column, 0);
        // Shown, a chart that takes the focus draws a frame around it: only one of the two
        // compared can have it, and the frame is not what is compared here.
        plot.setFocusPolicy(Qt::NoFocus);
        plot.show();
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // What the screen shows of the plot: its window's picture as the platform holds it.
    QImage screen() {
        settle();
        return plot.screen()
            ->grabWindow(plot.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage widget() { return plot.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QCustomPlot plot;
    std::unique_ptr<QtChart> chart;
    int points;
};

// A small linear congruential generator: the same run every time.
struct Dice {
    std::uint32_t state = 12345;
    int roll(int n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    }
};

}  // namespace

class TracesPictureTest : public QObject {
    Q_OBJECT

    // Compares what the screen and the widget show of the chart with a whole redraw of the
    // same points on the other.
    static void compareWithWholeRedraw(Chart& c, Chart& whole, const char* after) {
        whole.plot.replot();
        QVERIFY2(c.widget() == whole.widget(), after);
        QVERIFY2(c.screen() == whole.screen(), after);
    }

  private slots:
    void longRunDrawsWhatAWholeRedrawDraws_data() {
        QTest::addColumn<bool>("oscilloscope");
        QTest::newRow("oscilloscope") << true;
        QTest::newRow("strip chart") << false;
    }

    void longRunDrawsWhatAWholeRedrawDraws() {
        QFETCH(bool, oscilloscope);
        // A widget does not own the style it is given: made before the charts, gone after them.
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        // The chart drawn as the window draws it, and the same chart redrawn whole to compare.
        Chart c(oscilloscope), reference(oscilloscope);
        Chart* const charts[] = {&c, &reference};
        const auto onBoth = [&charts](const auto& change) {
            for (Chart* chart : charts) {
                change(*chart);
            }
        };
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const int traces = oscilloscope ? 2 : 1;
        const int points = c.points;
        Dice dice;
        int newPointDrawings = 0, checks = 0;
        double level = 5.0;
        const auto setLevel = [&onBoth](int series, double volts) {
            onBoth([&](Chart& ch) {
                ch.chart->series(series).clear();
                for (int i = 0; i < kSweep; ++i) {
                    ch.chart->series(series).add(volts);
                }
            });
        };
        if (oscilloscope) {
            setLevel(2, level);
            setLevel(3, 2.5);
        }
        const auto clearTraces = [&] {
            onBoth([&](Chart& ch) {
                for (int t = 0; t < traces; ++t) {
                    ch.chart->series(t).clear();
                }
            });
        };
        const int answers = oscilloscope ? 2600 : 900;
        for (int answer = 0; answer < answers; ++answer) {
            // The program's sweep: a full trace starts over.
            if (c.chart->series(0).count() >= points) {
                clearTraces();
            }
            for (int t = 0; t < traces; ++t) {
                double v = 0;
                if (!oscilloscope) {
                    v = (answer / 7 + dice.roll(4) / 3) % 2;  // the state bit
                } else if (t == 0) {
                    v = 3.0 + (answer / 60 % 3 == 0 ? 0.0 : 0.02 * dice.roll(6));  // flat runs
                } else {
                    v = 3.0 + 2.0 * std::sin(answer * 0.03) + 0.01 * dice.roll(3);
                }
                const double second = dice.roll(5) == 0 ? v + 0.05 : v;
                onBoth([&](Chart& ch) {
                    ch.chart->series(t).add(v);
                    if (oscilloscope) {
                        ch.chart->series(t).add(second);
                    }
                });
            }
            if (answer % 4 == 3) {
                Chart::settle();  // a replot of the last answers
                // Compared with a whole redraw all along, not only after the events below.
                const QImage drawn = c.widget();
                reference.plot.replot();
                QVERIFY2(drawn == reference.widget(), qPrintable(QString::number(answer)));
                newPointDrawings +=
                    c.chart->lastTracesDrawing() == TracesPicture::Drawing::NewPoints;
            }
            // Something else happens now and then, each before a check.
            const char* after = nullptr;
            switch (answer % 97 == 50 ? (answer / 97) % 9 : -1) {
                case 0:
                    after = "a resize";
                    onBoth([](Chart& ch) { ch.plot.resize(ch.plot.size() + QSize(37, 11)); });
                    Chart::settle();
                    onBoth([](Chart& ch) { ch.plot.resize(ch.plot.size() - QSize(37, 11)); });
                    break;
                case 1:
                    after = "a level change";
                    if (oscilloscope) {
                        level = level == 5.0 ? 4.25 : 5.0;
                        setLevel(2, level);
                    }
                    break;
                case 2:
                    after = "a hold and its release";
                    onBoth([](Chart& ch) { ch.chart->showHeld(true); });
                    Chart::settle();
                    onBoth([](Chart& ch) { ch.chart->showHeld(false); });
                    break;
                case 3:
                    after = "a saved picture";
                    QVERIFY(SaveChartPng(c.plot, dir.filePath(QStringLiteral("chart.png"))));
                    break;
                case 4:
                    after = "a mode change mid-sweep";
                    clearTraces();
                    break;
                case 5:
                    after = "the cursor";
                    onBoth([points](Chart& ch) { ch.chart->showCursor(points / 3.0, {"1,000"}); });
                    Chart::settle();
                    onBoth([](Chart& ch) { ch.chart->hideCursor(); });
                    break;
                case 6:
                    after = "the chart hidden and shown";
                    c.plot.hide();
                    Chart::settle();
                    c.plot.show();
                    break;
                case 7:
                    after = "a style change";
                    onBoth([&fusion](Chart& ch) { ch.plot.setStyle(fusion.get()); });
                    break;
                case 8:
                    after = "a picture drawn at another size";
                    QVERIFY(!c.plot.toPixmap(c.plot.width() / 2, c.plot.height() * 2).isNull());
                    break;
                default:
                    if (answer % 61 == 60) {
                        after = "a run of answers";
                    }
                    break;
            }
            if (after != nullptr) {
                // The answers go on a while before the pixels are compared.
                for (int more = 0; more < 5; ++more) {
                    onBoth([&](Chart& ch) {
                        for (int t = 0; t < traces; ++t) {
                            ch.chart->series(t).add(oscilloscope ? 1.0 + more : more % 2);
                        }
                    });
                    Chart::settle();
                }
                compareWithWholeRedraw(c, reference, after);
                if (QTest::currentTestFailed()) {
                    return;
                }
                ++checks;
            }
        }
        // The run drew its new points onto the kept picture, not whole.
        QVERIFY2(newPointDrawings > answers / 8, qPrintable(QString::number(newPointDrawings)));
        QVERIFY(checks > 20);
    }
};

QTEST_MAIN(TracesPictureTest)
#include "traces_picture_test.moc"
