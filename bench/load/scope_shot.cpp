// Draws the oscilloscope of the real window after a fixed run of simulated signals into PNG
// files, for comparing the traces' look between two builds:
//     QT_QPA_PLATFORM=offscreen vantrel_scope_shot shot.png [TICKS]
// writes shot.png (the chart as it stands on the window) and shot-zoom.png (its left part, six
// times larger, so that single pixels of the two-pixel traces show), and shot-side.png: the
// window's chart beside the load run's same-pixels baseline (plain_chart.h) holding the same
// points, and the same two zoomed below them. The bench's clock moves
// 10 ms per logger tick; the signals are those of vantrel-load, with the same seed, so two builds
// draw the same points.
#include <qcustomplot.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
#include "bench/load/plain_chart.h"
#include "program/program.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    VantrelApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString file = args.size() > 1 ? args[1] : QStringLiteral("scope.png");
    const int ticks = args.size() > 2 ? args[2].toInt() : 700;

    vantrel::sim::ManualClock clock;
    vantrel::sim::SimBench bench(clock, 1);
    bench.logger().setInput(1, vantrel::sim::Waveform::sine(3.0, 2.0, 0.5, 0.01));
    bench.logger().setInput(2, vantrel::sim::Waveform::square(2.0, 1.0, 0.2, 0.01));
    auto window = std::make_unique<TOstrel>(bench);
    window->show();
    bench.plug(vantrel::InstrumentKind::Logger);
    // The ticks are driven here, not by the window's timer.
    window->controls().QXLogger_MainTimer->setEnabled(false);
    for (int i = 0; i < ticks; ++i) {
        clock.advance(10);
        window->program().logger().QXLogger_MainTimerTimer();
    }
    // Let the chart draw what the ticks changed, as it does on its own.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 200) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    auto* osc = window->findChild<QCustomPlot*>(QStringLiteral("QXLogger_OSC"));
    if (osc == nullptr) {
        std::fprintf(stderr, "the window has no oscilloscope\n");
        return 1;
    }
    const QPixmap shot = osc->grab();
    const auto zoomed = [](const QPixmap& p) {
        return p.copy(0, 0, p.width() / 3, p.height())
            .scaled(p.width() / 3 * 6, p.height() * 6, Qt::IgnoreAspectRatio,
                    Qt::FastTransformation);
    };
    const QPixmap zoom = zoomed(shot);
    QString zoomFile = file;
    zoomFile.replace(QStringLiteral(".png"), QStringLiteral("-zoom.png"));

    // The baseline's chart with the window's points of both traces (as the window keeps them).
    vantrel::load::PlainChartWindow plain;
    for (int trace = 0; trace < 2; ++trace) {
        plain.trace(trace).data()->set(*osc->graph(trace)->data());
    }
    plain.plot().replot();
    const QPixmap base = plain.plot().grab();
    const QPixmap baseZoom = zoomed(base);
    QPixmap side(shot.width() + base.width() + 8,
                 shot.height() + 8 + std::max(zoom.height(), baseZoom.height()));
    side.fill(Qt::white);
    {
        QPainter painter(&side);
        painter.drawPixmap(0, 0, shot);
        painter.drawPixmap(shot.width() + 8, 0, base);
        painter.drawPixmap(0, shot.height() + 8, zoom.copy(0, 0, shot.width(), zoom.height()));
        painter.drawPixmap(shot.width() + 8, shot.height() + 8,
                           baseZoom.copy(0, 0, base.width(), baseZoom.height()));
    }
    QString sideFile = file;
    sideFile.replace(QStringLiteral(".png"), QStringLiteral("-side.png"));
    if (!shot.save(file) || !zoom.save(zoomFile) || !side.save(sideFile)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
