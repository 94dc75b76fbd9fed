// The chart adapter on QCustomPlot: the fixed settings of the window's two charts, the series
// operations, the double click, and the coalescing of replots (counted with afterReplot).
#include <qcustomplot.h>

#include <QtTest>

#include "app/window/qt_chart.h"
#include "chart_fixture.h"

using namespace vantrel::qt;

namespace {

// The colour of the plot's corner, where no axis, grid or trace is drawn.
QColor backgroundOf(QCustomPlot& plot) {
    return plot.toPixmap().toImage().pixelColor(plot.width() - 2, 1);
}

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

        // A trace: 1, 1 (a step two points wide), 2, 2, 2, 3.
        vantrel::ChartSeries& trace = f.chart->series(0);
        for (double y : {1.0, 1.0, 2.0, 2.0, 2.0, 3.0}) {
            trace.add(y);
        }
        QCOMPARE(trace.count(), 6);
        const auto t = f.chart->series(0).graph()->data();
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

    void seriesOutsideTheChartIsRefused() {
        ChartFixture f(false);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.chart->series(1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, f.chart->series(-1));
    }

    // A burst of changes, as a level edit drawing its marker makes, is drawn by one replot that
    // comes by itself, and shows every change of the burst.
    void burstOfChangesCostsOneReplot() {
        ChartFixture f(true);
        QSignalSpy replots(f.plot.get(), &QCustomPlot::afterReplot);
        int pointsAtReplot = -1;
        QObject::connect(f.plot.get(), &QCustomPlot::afterReplot,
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
