// The traces' drawing of a wide pen as shifted one-pixel polylines: it covers the pixels
// QCustomPlot's own stroke of the same pen covers, leaves the same gaps, and hands over to that
// stroke where it would not look the same.
#include <qcustomplot.h>

#include <QtTest>
#include <cmath>
#include <limits>

#include "app/window/trace_graph.h"

using vantrel::qt::TraceGraph;

namespace {

// A plot whose axis rect is the whole widget, one key and one value unit a pixel, black.
struct LinePlot {
    explicit LinePlot(bool shifted, int width = 2, bool antialiased = false) {
        plot.resize(200, 100);
        plot.setBackground(Qt::black);
        plot.axisRect()->setAutoMargins(QCP::msNone);
        plot.axisRect()->setMargins(QMargins());
        plot.xAxis->setVisible(false);
        plot.yAxis->setVisible(false);
        plot.xAxis->grid()->setVisible(false);
        plot.yAxis->grid()->setVisible(false);
        plot.xAxis->setRange(0, 200);
        plot.yAxis->setRange(0, 100);
        if (antialiased) {
            plot.setAntialiasedElements(QCP::aeAll);
        } else {
            plot.setNotAntialiasedElements(QCP::aeAll);
        }
        graph =
            shifted ? new TraceGraph(plot.xAxis, plot.yAxis) : new QCPGraph(plot.xAxis, plot.yAxis);
        graph->setPen(QPen(Qt::white, width));
    }
    QImage draw() {
        plot.replot();
        return plot.toPixmap().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QCustomPlot plot;
    QCPGraph* graph;
};

int lit(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += image.pixel(x, y) != qRgb(0, 0, 0);
        }
    }
    return n;
}

int differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            n += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return n;
}

// The lit pixels of a that have no lit pixel of b at or next to them (eight neighbours).
int outside(const QImage& a, const QImage& b) {
    const auto litAt = [&b](int x, int y) {
        return x >= 0 && y >= 0 && x < b.width() && y < b.height() &&
               b.pixel(x, y) != qRgb(0, 0, 0);
    };
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == qRgb(0, 0, 0)) {
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    near = litAt(x + dx, y + dy);
                }
            }
            n += !near;
        }
    }
    return n;
}

}  // namespace

class TraceGraphTest : public QObject {
    Q_OBJECT

  private slots:
    void coversWhatTheStrokeCovers_data() {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<bool>("samePixels");  // a level line: the very same rows
        QTest::newRow("level") << QList<QPointF>{{10, 50}, {190, 50}} << true;
        QTest::newRow("square steps")
            << QList<QPointF>{{10, 20}, {60, 20}, {61, 80}, {120, 80}, {121, 20}, {190, 20}}
            << false;
        QTest::newRow("steep slope") << QList<QPointF>{{50, 10}, {80, 90}} << false;
        QTest::newRow("gentle slope") << QList<QPointF>{{10, 30}, {190, 70}} << false;
        QList<QPointF> sine;
        for (int x = 5; x < 195; x += 2) {
            sine.append(QPointF(x, 50 + 35 * std::sin(x * 0.08) + (x % 3)));
        }
        QTest::newRow("noisy sine") << sine << false;
    }
    // Against the stroke of the same two-pixel pen: the same number of pixels lit, give or take
    // the ends and the slopes, none of them more than a pixel away from the stroke's (a slope's
    // steps may fall a pixel apart), and a level line on the very same rows. A one-pixel line
    // lights far fewer; a line a pixel off sits on other rows.
    void coversWhatTheStrokeCovers() {
        QFETCH(QList<QPointF>, points);
        QFETCH(bool, samePixels);
        LinePlot stroked(false), shifted(true);
        for (const QPointF& p : points) {
            stroked.graph->addData(p.x(), p.y());
            shifted.graph->addData(p.x(), p.y());
        }
        const QImage a = stroked.draw();
        const QImage b = shifted.draw();
        const int litA = lit(a), litB = lit(b);
        QVERIFY2(std::abs(litA - litB) <= litA / 8 + 4,
                 qPrintable(QStringLiteral("%1 pixels stroked, %2 shifted").arg(litA).arg(litB)));
        QCOMPARE(outside(b, a), 0);
        QCOMPARE(outside(a, b), 0);
        if (samePixels) {
            QCOMPARE(differing(a, b), 0);
        }
    }

    // A NaN or an infinity leaves a gap in the line, as QCustomPlot's own drawing does.
    void nonFinitePointsLeaveAGap_data() {
        QTest::addColumn<double>("gap");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }
    void nonFinitePointsLeaveAGap() {
        QFETCH(double, gap);
        LinePlot shifted(true);
        for (int x = 0; x <= 200; x += 10) {
            shifted.graph->addData(x, x == 100 ? gap : 50.0);
        }
        const QImage image = shifted.draw();
        QVERIFY(lit(image.copy(20, 0, 60, 100)) > 60);   // the line before the gap
        QVERIFY(lit(image.copy(120, 0, 60, 100)) > 60);  // and after it
        QCOMPARE(lit(image.copy(92, 0, 16, 100)), 0);    // nothing around the gap
    }

    // Where shifted lines would not look the same, the stroke draws: an antialiased painter, a
    // pen of one pixel (already Qt's fastest), a dashed pen.
    void strokeDrawsWhereShiftingWouldShow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("antialiased");
        QTest::addColumn<bool>("dashed");
        QTest::newRow("antialiased") << 2 << true << false;
        QTest::newRow("one pixel") << 1 << false << false;
        QTest::newRow("dashed") << 2 << false << true;
        QTest::newRow("wider than shifted") << TraceGraph::kMaxShiftedWidth + 1 << false << false;
    }
    void strokeDrawsWhereShiftingWouldShow() {
        QFETCH(int, width);
        QFETCH(bool, antialiased);
        QFETCH(bool, dashed);
        LinePlot stroked(false, width, antialiased), shifted(true, width, antialiased);
        for (LinePlot* p : {&stroked, &shifted}) {
            QPen pen = p->graph->pen();
            pen.setStyle(dashed ? Qt::DashLine : Qt::SolidLine);
            p->graph->setPen(pen);
            for (int x = 0; x <= 200; x += 7) {
                p->graph->addData(x, 50 + 30 * std::sin(x * 0.05));
            }
        }
        const QImage a = stroked.draw();
        QVERIFY(lit(a) > 100);
        QCOMPARE(shifted.draw(), a);
    }
};

QTEST_MAIN(TraceGraphTest)
#include "trace_graph_test.moc"
