// What the window's charts draw over their series: the hold ("Пауза" entry, Space key, the
// "ПАУЗА" mark) and the cursor readout, on the layer of their own; and the readouts' full-scale
// frame.
#include <qcustomplot.h>

#include <QLabel>
#include <QtTest>
#include <algorithm>
#include <set>

#include "app/window/chart_overlay.h"
#include "app/window/ostrel.h"
#include "app/window/qt_chart.h"
#include "app/window/qt_controls.h"
#include "null_hid_controller.h"
#include "program/program.h"

using namespace vantrel;
using namespace vantrel::qt;

namespace {

void moveMouse(QCustomPlot* plot, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), plot->mapToGlobal(QPointF(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
}

void leave(QCustomPlot* plot) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(plot, &e);
}

// Lets the layer's replot (armed for the next pass of the loop) run.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

int pixelsOf(const QImage& image, QRect area, QColor colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

// Pixels of light text on the dark chart (antialiased glyphs have many shades).
int lightPixelsOf(const QImage& image, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += image.pixelColor(x, y).lightness() > 150 ? 1 : 0;
        }
    }
    return n;
}

// How many pictures the plot keeps for its layers (QCustomPlot's paint buffers, laid out at
// each full replot), read through each layer's link to its buffer.
struct LayerBuffer : QCPLayer {
    static const QCPAbstractPaintBuffer* of(const QCPLayer* layer) {
        return (layer->*(&LayerBuffer::mPaintBuffer)).toStrongRef().data();
    }
};

int paintBuffers(const QCustomPlot* plot) {
    std::set<const QCPAbstractPaintBuffer*> buffers;
    for (int i = 0; i < plot->layerCount(); ++i) {
        buffers.insert(LayerBuffer::of(plot->layer(i)));
    }
    buffers.erase(nullptr);
    return static_cast<int>(buffers.size());
}

// The plot as it is on the screen: its buffers as last drawn, without a new replot.
QImage onScreen(QCustomPlot* plot) {
    return plot->grab().toImage();
}

struct WindowFixture {
    WindowFixture() {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        osc = window.findChild<QCustomPlot*>("QXLogger_OSC");
        strip = window.findChild<QCustomPlot*>("AnalisatorChart");
        QVERIFY(osc && strip);
        oscChart = dynamic_cast<QtChart*>(window.controls().QXLogger_OSC);
        stripChart = dynamic_cast<QtChart*>(window.controls().AnalisatorChart);
        QVERIFY(oscChart && stripChart);
        QTest::qWait(2 * kReplotDelayMs);  // the markers drawn at creation are on screen
    }
    NullHidController hid;
    TOstrel window{hid};
    QCustomPlot* osc = nullptr;
    QCustomPlot* strip = nullptr;
    QtChart* oscChart = nullptr;
    QtChart* stripChart = nullptr;
};

}  // namespace

class ChartOverlayTest : public QObject {
    Q_OBJECT

  private slots:
    // Until the readout shows something its layer holds nothing visible and shares the axes'
    // picture: the oscilloscope keeps three (axes, markers, traces), the strip chart, which has
    // no markers, two. The first cursor gives the layer a buffer of its own on top of the plot,
    // with one full replot.
    void readoutLayerTakesABufferOfItsOwnWhenItFirstShows() {
        WindowFixture f;
        ChartOverlay* overlay = f.oscChart->overlay();
        QCPLayer* layer = overlay->layer();
        QCOMPARE(layer->name(), QStringLiteral("readout"));
        QCOMPARE(layer->mode(), QCPLayer::lmLogical);
        QVERIFY(layer->index() < f.osc->layer(QString::fromLatin1(kMarkersLayer))->index());
        for (int i = 0; i < f.oscChart->seriesCount(); ++i) {
            QVERIFY(f.oscChart->series(i).graph()->layer() != layer);
        }
        QCOMPARE(paintBuffers(f.osc), 3);
        QCOMPARE(paintBuffers(f.strip), 2);
        QVERIFY(f.strip->layer(QString::fromLatin1(kMarkersLayer)) == nullptr);

        QSignalSpy replots(f.osc, &QCustomPlot::afterReplot);
        moveMouse(f.osc, f.osc->axisRect()->rect().center());
        settle();
        QCOMPARE(replots.count(), 1);
        QCOMPARE(layer->mode(), QCPLayer::lmBuffered);
        QCOMPARE(layer->index(), f.osc->layerCount() - 1);
        QCOMPARE(paintBuffers(f.osc), 4);
        QCOMPARE(paintBuffers(f.strip), 2);  // each chart's readout has its own layer

        // The hold mark shows on the strip chart's readout layer the same way.
        f.stripChart->overlay()->holdAction()->trigger();
        QVERIFY(f.window.program().strip().held());
        settle();
        QCOMPARE(f.stripChart->overlay()->layer()->mode(), QCPLayer::lmBuffered);
        QCOMPARE(paintBuffers(f.strip), 3);
    }

    void cursorFollowsTheMouseWithoutReplottingTheChart() {
        WindowFixture f;
        f.window.controls().Logger_Period_JvSpinEdit->setValue(10);
        ChartOverlay* overlay = f.oscChart->overlay();
        const QRect area = f.osc->axisRect()->rect();
        // The first cursor gives the readout its buffer (the test above); from then on the
        // layer alone is drawn.
        moveMouse(f.osc, area.center());
        settle();
        QSignalSpy replots(f.osc, &QCustomPlot::afterReplot);
        const int px = qRound(f.osc->xAxis->coordToPixel(401.0));  // point 400 or 401: answer 200
        moveMouse(f.osc, QPoint(px, area.center().y()));
        QVERIFY(overlay->cursorVisible());
        QCOMPARE(overlay->cursorText(), QStringLiteral("t = 2,000 с\nV1 = —\nV2 = —"));
        QVERIFY(std::abs(overlay->cursorX() - 401.0) < 1.0);
        settle();
        QCOMPARE(replots.count(), 0);  // the layer alone was drawn

        const QImage shown = onScreen(f.osc);
        if (qEnvironmentVariableIsSet("VANTREL_OVERLAY_PNG")) {
            shown.save(qEnvironmentVariable("VANTREL_OVERLAY_PNG"));
        }
        const QRect column(px, area.top(), 1, area.height());
        QVERIFY(pixelsOf(shown, column, QColor(200, 200, 200)) > area.height() / 3);
        // The box: light text to the right of the line, near the top, where the chart is dark.
        const QRect box(px + 6, area.top(), 100, 60);
        QVERIFY(lightPixelsOf(shown, box) > 50);

        leave(f.osc);
        QVERIFY(!overlay->cursorVisible());
        settle();
        const QImage after = onScreen(f.osc);
        QCOMPARE(pixelsOf(after, column, QColor(200, 200, 200)), 0);
        QCOMPARE(lightPixelsOf(after, box), 0);
        QCOMPARE(replots.count(), 0);
        QCOMPARE(f.window.controls().QXLogger_OSC->series(0).count(), 0);  // traces untouched
    }

    void mouseOutsideThePlottingAreaIsALeave() {
        WindowFixture f;
        ChartOverlay* overlay = f.oscChart->overlay();
        const QRect area = f.osc->axisRect()->rect();
        moveMouse(f.osc, area.center());
        QVERIFY(overlay->cursorVisible());
        moveMouse(f.osc, QPoint(area.left() - 5, area.center().y()));  // over the volt labels
        QVERIFY(!overlay->cursorVisible());
    }

    void stripReadoutIsOneLine() {
        WindowFixture f;
        ChartOverlay* overlay = f.stripChart->overlay();
        moveMouse(f.strip, f.strip->axisRect()->rect().center());
        QVERIFY(overlay->cursorVisible());
        QVERIFY(!overlay->cursorText().contains('\n'));
        QVERIFY(overlay->cursorText().contains(QStringLiteral("F = —")));
    }

    void boxStaysWithinThePlotAtEitherEdge_data() {
        QTest::addColumn<bool>("oscilloscope");
        QTest::addColumn<double>("x");  // bottom-axis coordinate of the mouse
        QTest::newRow("oscilloscope, left edge") << true << 0.0;
        QTest::newRow("oscilloscope, right edge") << true << 999.0;
        QTest::newRow("strip, left edge") << false << 0.0;
        QTest::newRow("strip, middle") << false << 50.0;
        QTest::newRow("strip, right edge") << false << 99.0;
    }
    void boxStaysWithinThePlotAtEitherEdge() {
        QFETCH(bool, oscilloscope);
        QFETCH(double, x);
        WindowFixture f;
        QCustomPlot* plot = oscilloscope ? f.osc : f.strip;
        ChartOverlay* overlay = (oscilloscope ? f.oscChart : f.stripChart)->overlay();
        const QRect area = plot->axisRect()->rect();
        const int px = std::clamp(qRound(plot->xAxis->coordToPixel(x)), area.left(), area.right());
        moveMouse(plot, QPoint(px, area.center().y()));
        QVERIFY(overlay->cursorVisible());
        const QRectF box = overlay->cursorBox();
        QVERIFY2(QRectF(plot->rect()).contains(box),
                 qPrintable(QStringLiteral("box %1,%2 %3x%4 in a plot %5 wide")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())
                                .arg(plot->width())));
        QVERIFY(box.width() > 40);
    }

    void spaceKeyAndMenuEntryHoldAndShowPause() {
        WindowFixture f;
        ChartOverlay* overlay = f.oscChart->overlay();
        const QRect area = f.osc->axisRect()->rect();
        const QRect corner(area.right() - 60, area.top(), 60, 16);
        QCOMPARE(lightPixelsOf(onScreen(f.osc), corner), 0);

        f.window.activateWindow();
        f.osc->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QTest::keyClick(f.osc, Qt::Key_Space);
        QVERIFY(f.window.program().oscilloscope().held());
        QVERIFY(overlay->holdAction()->isChecked());
        QVERIFY(overlay->heldMarkVisible());
        settle();
        QVERIFY(lightPixelsOf(onScreen(f.osc), corner) > 20);

        // Held: new points neither reach the screen nor arm a replot.
        QSignalSpy replots(f.osc, &QCustomPlot::afterReplot);
        for (int i = 0; i < 50; ++i) {
            f.window.program().oscilloscope().series(0).add(4.0);
        }
        QVERIFY(!f.oscChart->replotPending());
        QCOMPARE(f.oscChart->series(0).count(), 0);

        overlay->holdAction()->trigger();  // the menu entry
        QVERIFY(!f.window.program().oscilloscope().held());
        QVERIFY(!overlay->holdAction()->isChecked());
        QVERIFY(!overlay->heldMarkVisible());
        QCOMPARE(f.oscChart->series(0).count(), 50);
        QVERIFY(f.oscChart->replotPending());
        QTest::qWait(2 * kReplotDelayMs);
        QCOMPARE(lightPixelsOf(onScreen(f.osc), corner), 0);
        QVERIFY(!f.window.program().strip().held());  // each chart has its own hold
    }

    void fullScaleFrameSitsOutsideTheLabelAndLeavesItsColours() {
        QWidget parent;
        auto* text = new QLabel(QStringLiteral("V1 = 7,524 В"), &parent);
        text->move(20, 20);
        QtLabel label(text, QSize(108, 23), colors::Red);
        parent.resize(200, 80);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        const QPalette before = text->palette();

        label.setFrame(colors::Red);
        label.setHint("hint\nвход на пределе измерения");
        QFrame* frame = label.frame();
        QVERIFY(frame != nullptr);
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->geometry(), text->geometry().adjusted(-2, -2, 2, 2));
        QCOMPARE(frame->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(text->palette(), before);
        QCOMPARE(text->toolTip(), QStringLiteral("hint\nвход на пределе измерения"));
        QCOMPARE(text->text(), QStringLiteral("V1 = 7,524 В"));
        const QImage drawn = parent.grab().toImage();
        QCOMPARE(drawn.pixelColor(text->x() - 1, text->y() + 10), QColor(255, 0, 0));

        label.setCaption("V1 = 7,52 В with a longer text");  // the frame follows the size
        QCOMPARE(frame->geometry(), text->geometry().adjusted(-2, -2, 2, 2));
        label.setFrame(std::nullopt);
        QVERIFY(!frame->isVisible());
    }
};

QTEST_MAIN(ChartOverlayTest)
#include "chart_overlay_test.moc"
