// vantrel-scope-screenshot FILE [strip | fullscale]: the window on the simulated bench, polled
// for a few seconds, then held with the oscilloscope's "Пауза" entry and the mouse resting over
// its traces (with "strip": the strip chart held and the mouse over it; with "fullscale": input
// 1 at 7.9 V, beyond the converter's range, so that its readout shows the full-scale frame); a
// second later (the traces on screen still held) the window is written to FILE as a PNG. For a look
// at the hold mark and the cursor box as a user sees them; run it under Xvfb:
//     xvfb-run -a vantrel-scope-screenshot scope.png
#include <qcustomplot.h>

#include <QAction>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"

int main(int argc, char** argv) {
    VantrelApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString file = args.size() > 1 ? args[1] : QStringLiteral("vantrel-scope.png");
    const bool strip = args.size() > 2 && args[2] == QStringLiteral("strip");
    const bool fullScale = args.size() > 2 && args[2] == QStringLiteral("fullscale");

    vantrel::sim::SteadyClock clock;
    vantrel::sim::SimBench bench(clock, 1);
    using vantrel::sim::Waveform;
    bench.logger().setInput(1, fullScale ? Waveform::dc(7.9) : Waveform::sine(3.0, 2.0, 0.5, 0.01));
    bench.logger().setInput(2, Waveform::square(2.0, 1.0, 0.2, 0.01));
    bench.connectMeterToGeneratorOutput1();

    TOstrel window(bench);
    window.show();
    QTimer::singleShot(0, [&bench] { bench.plugAll(); });

    auto* osc = window.findChild<QCustomPlot*>(strip ? QStringLiteral("AnalisatorChart")
                                                     : QStringLiteral("QXLogger_OSC"));
    bool saved = false;
    QTimer::singleShot(6000, [&] {
        for (QAction* a : osc->actions()) {
            if (a->text() == QStringLiteral("Пауза")) {
                a->trigger();
            }
        }
        const QPoint pos(static_cast<int>(osc->xAxis->coordToPixel(strip ? 40.0 : 150.0)),
                         osc->axisRect()->rect().center().y());
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), osc->mapToGlobal(QPointF(pos)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(osc, &move);
    });
    QTimer::singleShot(7000, [&] {
        saved = window.grab().save(file);
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    if (!saved) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
