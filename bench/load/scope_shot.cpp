// Draws the oscilloscope of the real window after a fixed run of simulated signals into PNG
// files, for comparing the traces' look between two builds:
//     QT_QPA_PLATFORM=offscreen vantrel_scope_shot shot.png [TICKS]
// writes shot.png (the chart as it stands on the window) and shot-zoom.png (its left part, six
// times larger, so that single pixels of the two-pixel traces show). The bench's clock moves
// 10 ms per logger tick; the signals are those of vantrel-load, with the same seed, so two builds
// draw the same points.
#include <qcustomplot.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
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
    const QPixmap zoom = shot.copy(0, 0, shot.width() / 3, shot.height())
                             .scaled(shot.width() / 3 * 6, shot.height() * 6, Qt::IgnoreAspectRatio,
                                     Qt::FastTransformation);
    QString zoomFile = file;
    zoomFile.replace(QStringLiteral(".png"), QStringLiteral("-zoom.png"));
    if (!shot.save(file) || !zoom.save(zoomFile)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
