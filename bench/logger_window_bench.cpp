// The logger's tick through the real window, offscreen: TOstrel on the simulated bench, the
// logger polled every 10 ms of the bench's clock with live-like signals on both inputs. One
// iteration is one polling period: the tick itself (the Qt controls and chart series), plus its
// share of the chart's replot (one every 40 ms, drawn here every fourth tick) and of the readout
// labels (every 500 ms, every fiftieth tick). CPU time is the process's, so the figure divided
// by 10 ms is the share of one core the logger costs at its shortest polling period.
#include <benchmark/benchmark.h>

#include <qcustomplot.h>
#include <QByteArray>
#include <QCoreApplication>
#include <ctime>

#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
#include "program/program.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"

namespace vantrel {
namespace {

void BM_LoggerTickThroughWindow(benchmark::State& state) {
    sim::ManualClock clock{0};
    sim::SimBench bench{clock, 5};
    bench.logger().setInput(1, sim::Waveform::sine(3.0, 2.0, 0.5, 0.01));
    bench.logger().setInput(2, sim::Waveform::square(2.0, 1.0, 0.2, 0.01));
    TOstrel window(bench);
    window.show();
    Program& program = window.program();
    const WindowControls& c = window.controls();
    c.Logger_Signal1_Type->setCaption(">");
    c.Logger_Signal2_Type->setCaption("<");
    c.FiltrMinMax->setChecked(true);
    bench.plug(InstrumentKind::Logger);
    // The benchmark drives the ticks; the window's own timers would add real-time ones.
    c.QXLogger_MainTimer->setEnabled(false);
    c.QXLogger_ValueTimer->setEnabled(false);
    c.BeepTimer->setEnabled(false);
    auto* osc = window.findChild<QCustomPlot*>("QXLogger_OSC");
    if (osc == nullptr) {
        state.SkipWithError("no QXLogger_OSC in the window");
        return;
    }
    for (int i = 0; i < 5; ++i) {
        clock.advance(10);
        program.logger().QXLogger_MainTimerTimer();  // past the attachment's answers
    }

    long tick = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        clock.advance(10);
        program.logger().QXLogger_MainTimerTimer();
        ++tick;
        if (tick % 4 == 0) {
            osc->replot(QCustomPlot::rpImmediateRefresh);
        }
        if (tick % 50 == 0) {
            program.logger().QXLogger_ValueTimerTimer();
        }
        QCoreApplication::processEvents();
    }
    // The process's CPU time per tick as a share of the 10 ms period, in percent.
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    state.counters["core_pct_at_10ms"] =
        cpuSeconds / static_cast<double>(state.iterations()) / 0.010 * 100.0;
}
BENCHMARK(BM_LoggerTickThroughWindow)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    }
    VantrelApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
