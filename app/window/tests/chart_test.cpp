// The chart adapter on QCustomPlot: the fixed settings of the window's two charts, the series
// operations, the double click, the coalescing of replots (counted at the replot timer) and what
// a replot draws.
#include <qcustomplot.h>

#include <QtTest>
#include <cmath>
#include <functional>
#include <utility>

#include "app/window/qt_chart.h"
#include "chart_fixture.h"

using namespace vantrel::qt;

namespace {

// The colour of the plot's corner, where no axis, grid or trace is drawn.
QColor backgroundOf(QCustomPlot& plot) {
    return plot.toPixmap().toImage().pixelColor(plot.width() - 2, 1);
}

// Calls back at each paint of the object it watches.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(std::function<void()> painted) : m_painted(std::move(painted)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            m_painted();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_painted;
};

}  // namespace

class ChartTest : public QObject {
    Q_OBJECT

  private slots:
    void oscilloscopeSettings() {
        ChartFixture f(true);
        QCustomPlot& p = *f.plot;
        QCOMPARE(backgroundOf(p), QColor(11, 11, 11));
        QCOMPARE(p.interactions(), QCP::Interactions());
        QVERIFY(!p.legend->visible());
        QCOMPARE(p.cursor().shape(), Qt::CrossCursor);
        QCOMPARE(p.xAxis->range(), QCPRange(0, 999));
        QVERIFY(!p.xAxis->visible());
        QCOMPARE(p.xAxis2->range(), QCPRange(0, 499));
        QVERIFY(!p.xAxis2->visible());
        QVERIFY(!p.yAxis2->visible());
        QCOMPARE(p.yAxis->range(), QCPRange(0, 8));
        QVERIFY(p.yAxis->visible());
        auto ticker = p.yAxis->ticker().dynamicCast<QCPAxisTickerFixed>();
        QVERIFY(ticker);
        QCOMPARE(ticker->tickStep(), 0.1);
        QCOMPARE(ticker->scaleStrategy(), QCPAxisTickerFixed::ssMultiples);
        QCOMPARE(p.yAxis->tickLabelColor(), QColor(Qt::gray));
        QCOMPARE(p.yAxis->basePen().color(), QColor(0, 64, 64));
    }

    // Nothing but the background inside the plotted area of an empty oscilloscope, beside the
    // ticks: no grid line of either axis (the voltage axis has none, the hidden time axis draws
    // nothing).
    void oscilloscopeDrawsNoGrid() {
        ChartFixture f(true);
        QCustomPlot& p = *f.plot;
        const QImage image = p.toPixmap().toImage();
        // The voltage axis's ticks reach into the area from its left edge.
        const int ticks = std::max(p.yAxis->tickLengthIn(), p.yAxis->subTickLengthIn());
        const QRect inside = p.axisRect()->rect().adjusted(ticks + 1, 1, -1, -1);
        int foreign = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                foreign += image.pixelColor(x, y) != QColor(11, 11, 11) ? 1 : 0;
            }
        }
        QCOMPARE(foreign, 0);
        QVERIFY(inside.width() > 400 && inside.height() > 200);
    }

    void oscilloscopeSeriesInIndexOrder() {
        ChartFixture f(true);
        QCOMPARE(f.chart->seriesCount(), 4);
        QCOMPARE(f.plot->graphCount(), 4);
        const struct {
            const char* name;
            QColor color;
            int width;
        } expected[] = {{"Series2", QColor(0, 255, 0), 2},
                        {"Series1", QColor(255, 0, 0), 2},
                        {"Series3", QColor(0, 0, 255), 1},
                        {"Series4", QColor(255, 255, 0), 1}};
        for (int i = 0; i < 4; ++i) {
            QCPGraph* g = f.chart->series(i).graph();
            QCOMPARE(g, f.plot->graph(i));
            QCOMPARE(g->name(), QString::fromLatin1(expected[i].name));
            QCOMPARE(g->pen().color(), expected[i].color);
            QCOMPARE(g->pen().width(), expected[i].width);
            QCOMPARE(g->lineStyle(), QCPGraph::lsLine);
        }
    }

    void analyserSettings() {
        ChartFixture f(false);
        QCustomPlot& p = *f.plot;
        QCOMPARE(backgroundOf(p), QColor(11, 11, 11));
        QCOMPARE(p.interactions(), QCP::Interactions());
        QVERIFY(!p.legend->visible());
        QCOMPARE(p.xAxis->range(), QCPRange(0, 99));
        QVERIFY(p.xAxis->visible());
        QVERIFY(!p.xAxis->tickLabels());
        QCOMPARE(p.xAxis->ticker().dynamicCast<QCPAxisTickerFixed>()->tickStep(), 1.0);
        QCOMPARE(p.yAxis->range(), QCPRange(0, 1));
        QCOMPARE(p.yAxis->ticker().dynamicCast<QCPAxisTickerFixed>()->tickStep(), 1.0);
        QCOMPARE(f.chart->seriesCount(), 1);
        QCOMPARE(p.graph(0)->name(), QStringLiteral("Series5"));
        QCOMPARE(p.graph(0)->pen().color(), QColor(255, 128, 0));
        QCOMPARE(p.graph(0)->pen().width(), 2);
    }

    // A point gets X = the number of points held before; after a clear X starts at 0 again.
    void seriesAddsPointsAtTheNextX() {
        ChartFixture f(true);
        vantrel::ChartSeries& s = f.chart->series(1);
        s.add(1.5);
        s.add(2.5);
        s.add(3.5);
        QCOMPARE(s.count(), 3);
        const auto data = f.chart->series(1).graph()->data();
        QCOMPARE(data->at(2)->key, 2.0);
        QCOMPARE(data->at(2)->value, 3.5);
        QCOMPARE(f.chart->series(0).count(), 0);  // the other series keep theirs
        s.clear();
        QCOMPARE(s.count(), 0);
        s.add(7.0);
        QCOMPARE(data->at(0)->key, 0.0);
        QCOMPARE(data->at(0)->value, 7.0);
    }

    // A run of equal values is held as its first and last point, which draw the same
    // horizontal line; the series still counts every point, and X goes on from the count.
    void runOfEqualValuesKeepsItsEnds() {
        ChartFixture f(true);
        vantrel::ChartSeries& marker = f.chart->series(2);
        for (int i = 0; i < 1000; ++i) {
            marker.add(5.0);
        }
        QCOMPARE(marker.count(), 1000);
        const auto data = f.chart->series(2).graph()->data();
        QCOMPARE(data->size(), 2);
        QCOMPARE(data->at(0)->key, 0.0);
        QCOMPARE(data->at(1)->key, 999.0);
        QCOMPARE(data->at(1)->value, 5.0);

        // A series without pairs: 1, 1 (a step two points wide), 2, 2, 2, 3.
        vantrel::ChartSeries& trace = f.chart->series(3);
        for (double y : {1.0, 1.0, 2.0, 2.0, 2.0, 3.0}) {
            trace.add(y);
        }
        QCOMPARE(trace.count(), 6);
        const auto t = f.chart->series(3).graph()->data();
        const std::vector<std::pair<double, double>> expected{
            {0, 1.0}, {1, 1.0}, {2, 2.0}, {4, 2.0}, {5, 3.0}};
        QCOMPARE(t->size(), static_cast<int>(expected.size()));
        for (int i = 0; i < t->size(); ++i) {
            QCOMPARE(t->at(i)->key, expected[static_cast<std::size_t>(i)].first);
            QCOMPARE(t->at(i)->value, expected[static_cast<std::size_t>(i)].second);
        }
        marker.clear();
        marker.add(2.5);
        QCOMPARE(marker.count(), 1);
        QCOMPARE(data->at(0)->key, 0.0);
    }

    // A trace takes its points two an answer: the second of an equal pair adds no point (its
    // first draws it), and a run of equal values is still held as its ends. count() and the X of
    // every point go on as if each point were kept.
    void equalPairOfATraceKeepsOnePoint_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("equal pairs") << QList<double>{1, 1, 2, 2} << QList<QPointF>{{0, 1}, {2, 2}};
        QTest::newRow("unequal pair") << QList<double>{1, 2} << QList<QPointF>{{0, 1}, {1, 2}};
        QTest::newRow("unequal, then equal")
            << QList<double>{1, 2, 2, 2} << QList<QPointF>{{0, 1}, {1, 2}, {2, 2}};
        QTest::newRow("flat run of pairs")
            << QList<double>{3, 3, 3, 3, 3, 3} << QList<QPointF>{{0, 3}, {4, 3}};
        QTest::newRow("equal across answers only")
            << QList<double>{1, 1, 1, 2} << QList<QPointF>{{0, 1}, {2, 1}, {3, 2}};
        QTest::newRow("odd count ends on a first")
            << QList<double>{4, 4, 5} << QList<QPointF>{{0, 4}, {2, 5}};
    }
    void equalPairOfATraceKeepsOnePoint() {
        QFETCH(QList<double>, values);
        QFETCH(QList<QPointF>, points);
        ChartFixture f(true);
        for (int trace : {0, 1}) {
            vantrel::ChartSeries& s = f.chart->series(trace);
            for (double v : values) {
                s.add(v);
            }
            QCOMPARE(s.count(), values.size());
            const auto data = f.chart->series(trace).graph()->data();
            QList<QPointF> held;
            for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
                held.append(QPointF(it->key, it->value));
            }
            QCOMPARE(held, points);
        }
    }

    // What a replot draws: added points redraw their layer alone, a trace cleared (a new sweep)
    // the whole chart; changes of both layers before a replot redraw both, in one replot.
    void replotDrawsWhatChanged_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<unsigned>("redraw");
        QTest::addColumn<int>("wholeReplots");
        QTest::newRow("trace point") << 0 << unsigned{QtChart::kRedrawTraces} << 0;
        QTest::newRow("marker drawn") << 1 << unsigned{QtChart::kRedrawMarkers} << 0;
        QTest::newRow("trace point and marker")
            << 2 << unsigned{QtChart::kRedrawTraces | QtChart::kRedrawMarkers} << 0;
        QTest::newRow("sweep restart") << 3 << unsigned{QtChart::kRedrawAll} << 1;
    }
    void replotDrawsWhatChanged() {
        QFETCH(int, change);
        QFETCH(unsigned, redraw);
        QFETCH(int, wholeReplots);
        ChartFixture f(true);
        f.chart->series(0).add(2.0);
        QSignalSpy replots(&f.chart->replotTimer(), &QTimer::timeout);
        QVERIFY(replots.wait(5000));  // the point above, drawn
        QSignalSpy whole(f.plot.get(), &QCustomPlot::afterReplot);
        if (change == 0 || change == 2) {
            f.chart->series(1).add(3.0);
        }
        if (change == 1 || change == 2) {
            f.chart->series(2).clear();
            f.chart->series(2).add(4.0);
        }
        if (change == 3) {
            f.chart->series(0).clear();
            f.chart->series(0).add(1.0);
        }
        QVERIFY(replots.wait(5000));
        QCOMPARE(replots.count(), 2);
        QCOMPARE(f.chart->lastRedraw(), redraw);
        QCOMPARE(whole.count(), wholeReplots);
    }

    // The second of an equal pair changes nothing drawn and arms no replot.
    void secondOfAnEqualPairArmsNoReplot() {
        ChartFixture f(true);
        f.chart->series(0).add(2.0);
        QSignalSpy replots(&f.chart->replotTimer(), &QTimer::timeout);
        QVERIFY(replots.wait(5000));
        f.chart->series(0).add(2.0);
        QVERIFY(!f.chart->replotPending());
        f.chart->series(0).add(2.5);
        QVERIFY(f.chart->replotPending());
    }

    // A layer replotted alone shows what a whole replot of the same points shows.
    void layerReplotShowsWhatAWholeReplotShows() {
        ChartFixture f(true);
        QSignalSpy replots(&f.chart->replotTimer(), &QTimer::timeout);
        f.chart->series(2).add(5.0);
        QVERIFY(replots.wait(5000));
        for (int i = 0; i < 300; ++i) {
            f.chart->series(0).add(2.0 + std::sin(i * 0.05));
            f.chart->series(1).add(4.0 + (i / 40 % 2));
        }
        QVERIFY(replots.wait(5000));
        QCOMPARE(f.chart->lastRedraw(), unsigned{QtChart::kRedrawTraces});
        const QImage layered = f.plot->grab().toImage();
        f.plot->replot();
        const QImage whole = f.plot->grab().toImage();
        QCOMPARE(layered, whole);
        // The traces are there: a red and a lime pixel at least.
        int red = 0, lime = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                const QColor c = whole.pixelColor(x, y);
                red += c == QColor(255, 0, 0);
                lime += c == QColor(0, 255, 0);
            }
        }
        QVERIFY(red > 300);
        QVERIFY(lime > 300);
    }

    // The series draw on their buffered layers above the axes, the traces over the markers, and
    // the legend holds no item to measure.
    void seriesDrawOnLayersOfTheirOwn() {
        ChartFixture f(true);
        QCPLayer* traces = f.plot->layer(QString::fromLatin1(kTracesLayer));
        QCPLayer* markers = f.plot->layer(QString::fromLatin1(kMarkersLayer));
        QVERIFY(traces && markers);
        QCOMPARE(traces->mode(), QCPLayer::lmBuffered);
        QCOMPARE(markers->mode(), QCPLayer::lmBuffered);
        QVERIFY(markers->index() > f.plot->layer(QStringLiteral("axes"))->index());
        QVERIFY(traces->index() > markers->index());
        QCOMPARE(f.chart->series(0).graph()->layer(), traces);
        QCOMPARE(f.chart->series(1).graph()->layer(), traces);
        QCOMPARE(f.chart->series(2).graph()->layer(), markers);
        QCOMPARE(f.chart->series(3).graph()->layer(), markers);
        QCOMPARE(f.plot->legend->itemCount(), 0);
        ChartFixture strip(false);
        QCOMPARE(strip.chart->series(0).graph()->layer(),
                 strip.plot->layer(QString::fromLatin1(kTracesLayer)));
        QCOMPARE(strip.plot->legend->itemCount(), 0);
    }

    void seriesOutsideTheChartIsRefused() {
        ChartFixture f(false);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.chart->series(1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.chart->series(-1));
    }

    // A burst of changes, as a level edit drawing its marker makes, is drawn by one replot that
    // comes by itself, and shows every change of the burst.
    void burstOfChangesCostsOneReplot() {
        ChartFixture f(true);
        QSignalSpy replots(&f.chart->replotTimer(), &QTimer::timeout);
        int pointsAtReplot = -1;
        QObject::connect(&f.chart->replotTimer(), &QTimer::timeout,
                         [&] { pointsAtReplot = f.chart->series(2).count(); });
        vantrel::ChartSeries& marker = f.chart->series(2);
        marker.clear();
        for (int i = 0; i < 100; ++i) {
            marker.add(5.0);
        }
        QCOMPARE(replots.count(), 0);  // nothing is drawn while the handler runs
        QVERIFY(f.chart->replotPending());
        QVERIFY(replots.wait(5000));
        QCOMPARE(replots.count(), 1);
        QCOMPARE(pointsAtReplot, 100);
        QVERIFY(!f.chart->replotPending());

        // The next change arms the next replot.
        f.chart->series(0).add(1.0);
        QVERIFY(f.chart->replotPending());
        QVERIFY(replots.wait(5000));
        QCOMPARE(replots.count(), 2);
    }

    // The window's plot is drawn once on its way to the screen, by the resize of its show, and
    // later queued replots still come.
    void windowPlotIsDrawnOnceBeforeItsFirstPaint() {
        QWidget window;
        window.resize(600, 300);
        auto* plot = new WindowPlot(&window);
        plot->setGeometry(8, 30, 518, 252);
        SetUpOscilloscope(*plot);
        QtChart chart(plot, OscilloscopeSeries());
        int replots = 0;
        QObject::connect(plot, &QCustomPlot::afterReplot, [&replots] { ++replots; });
        int replotsAtFirstPaint = -1;
        PaintWatch watch([&] {
            if (replotsAtFirstPaint < 0) {
                replotsAtFirstPaint = replots;
            }
        });
        plot->installEventFilter(&watch);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(replotsAtFirstPaint >= 0);
        QCoreApplication::processEvents();
        QCOMPARE(replotsAtFirstPaint, 1);
        QCOMPARE(replots, 1);
        plot->replot(QCustomPlot::rpQueuedReplot);
        QCOMPARE(replots, 1);
        QTRY_COMPARE(replots, 2);
    }

    void doubleClickRaisesTheHandler() {
        ChartFixture f(false);
        int clicks = 0;
        f.chart->onDblClick([&] { ++clicks; });
        QTest::mouseDClick(f.plot.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
        QCOMPARE(clicks, 1);
    }
};

QTEST_MAIN(ChartTest)
#include "chart_test.moc"
