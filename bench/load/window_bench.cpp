// What one polling period of the window costs, piece by piece, to explain the load run's
// figures: the logger tick and the meter tick on the real window (Qt adapters included, with and
// without recording), the painting of the widgets a pair of ticks changes, and one replot of
// each chart (the oscilloscope and the strip chart inside the window, and the baseline's chart
// of vantrel-load) at the point counts they hold. A replot is what the charts' coalescing timer
// runs, about 20 times a second each under 10 ms polling.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "app/window/ostrel.h"
#include "app/window/qt_chart.h"
#include "app/window/vantrel_application.h"
#include "bench/load/baseline_chart.h"
#include "bench/load/baseline_run.h"
#include "logger/logger_oscilloscope.h"
#include "program/program.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The window on a bench whose clock moves 10 ms per pair of ticks, in a directory of its own
// for the record files.
class WindowRig {
  public:
    explicit WindowRig(bool recording) {
        std::string pattern = (fs::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr && ::chdir(pattern.c_str()) == 0) {
            m_dir = pattern;
        }
        bench.logger().setInput(1, sim::Waveform::sine(3.0, 2.0, 0.5, 0.01));
        bench.logger().setInput(2, sim::Waveform::square(2.0, 1.0, 0.2, 0.01));
        bench.connectMeterToGeneratorOutput1();
        bench.freqMeter().setCountJitter(1);
        window = std::make_unique<TOstrel>(bench);
        window->show();
        if (recording) {
            window->program().QXLogger_StartStopClick();
            window->program().QXFrequencyMeter_StartStopClick();
        }
        bench.plugAll();
        for (int i = 0; i < 3; ++i) {
            ticks();  // past the answers to the attachment's exchanges
        }
        paint();
    }
    ~WindowRig() {
        window.reset();
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        if (!m_dir.empty()) {
            fs::remove_all(m_dir, ignored);
        }
    }
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    void loggerTick() { window->program().logger().QXLogger_MainTimerTimer(); }
    void meterTick() { window->program().freqMeter().QXFrequencyMeter_TimerTimer(); }
    void ticks() {
        clock.advance(10);
        loggerTick();
        meterTick();
    }
    // Paints what is due on the window's backing store, as the event loop does after a tick.
    void paint() { QCoreApplication::sendPostedEvents(window.get(), QEvent::UpdateRequest); }
    QCustomPlot* plot(const char* name) {
        return window->findChild<QCustomPlot*>(QString::fromLatin1(name));
    }

    sim::ManualClock clock;
    sim::SimBench bench{clock, 1};
    std::unique_ptr<TOstrel> window;

  private:
    std::string m_dir;
};

const char* recordingLabel(const benchmark::State& state) {
    return state.range(0) != 0 ? "recording" : "not recording";
}

// A tick that does not accept the answer asks for measurements again; "asked" counts those
// ticks per tick and should stay 0: every tick measured here is a tick that accepts.
void setAsked(benchmark::State& state, const sim::SimInstrument& model, std::uint64_t before) {
    state.counters["asked"] = benchmark::Counter(
        static_cast<double>(model.framesReceived() - before), benchmark::Counter::kAvgIterations);
}

void BM_WindowLoggerTick(benchmark::State& state) {
    WindowRig rig(state.range(0) != 0);
    const std::uint64_t before = rig.bench.logger().framesReceived();
    for (auto _ : state) {
        rig.clock.advance(10);
        rig.loggerTick();
    }
    setAsked(state, rig.bench.logger(), before);
    state.SetLabel(recordingLabel(state));
}
BENCHMARK(BM_WindowLoggerTick)->Arg(0)->Arg(1);

void BM_WindowMeterTick(benchmark::State& state) {
    WindowRig rig(state.range(0) != 0);
    const std::uint64_t before = rig.bench.freqMeter().framesReceived();
    for (auto _ : state) {
        rig.clock.advance(10);
        rig.meterTick();
    }
    setAsked(state, rig.bench.freqMeter(), before);
    state.SetLabel(recordingLabel(state));
}
BENCHMARK(BM_WindowMeterTick)->Arg(0)->Arg(1);

// Both ticks and the painting of the labels and edits they changed (the charts draw only when
// their replot timer fires, which does not run here).
void BM_WindowTicksAndPaint(benchmark::State& state) {
    WindowRig rig(true);
    for (auto _ : state) {
        rig.ticks();
        rig.paint();
    }
}
BENCHMARK(BM_WindowTicksAndPaint);

// A trace value: a sine of the logger's range, smooth or with the noise of a logger input
// (0.01 V) taken at its 10-bit resolution.
double traceValue(int i, int series, bool noisy) {
    const double v = 3.0 + 2.0 * std::sin(i * 0.015 + series);
    if (!noisy) {
        return v;
    }
    constexpr double kStep = 7.5315 / 1023;
    const double noise = 0.01 * (((i * 7919 + series * 104729) % 201) / 100.0 - 1.0);
    return std::round((v + noise) / kStep) * kStep;
}

// The oscilloscope inside the window: both level markers (1000 points each, drawn at start) and
// both traces with the given number of points each, smooth (0) or noisy (1).
void BM_ReplotOscilloscope(benchmark::State& state) {
    WindowRig rig(false);
    Chart& osc = *rig.window->controls().QXLogger_OSC;
    const auto points = static_cast<int>(state.range(0));
    for (int trace : {kTraceInput1, kTraceInput2}) {
        osc.series(trace).clear();
        for (int i = 0; i < points; ++i) {
            osc.series(trace).add(traceValue(i, trace, state.range(1) != 0));
        }
    }
    QCustomPlot* plot = rig.plot("QXLogger_OSC");
    for (auto _ : state) {
        plot->replot();
    }
}
BENCHMARK(BM_ReplotOscilloscope)->ArgsProduct({{0, 500, 1000}, {0, 1}});

// The meter's strip chart inside the window with the given number of points.
void BM_ReplotStripChart(benchmark::State& state) {
    WindowRig rig(false);
    ChartSeries& strip = rig.window->controls().AnalisatorChart->series(0);
    strip.clear();
    for (int i = 0; i < state.range(0); ++i) {
        strip.add((i / 10) % 2);
    }
    QCustomPlot* plot = rig.plot("AnalisatorChart");
    for (auto _ : state) {
        plot->replot();
    }
}
BENCHMARK(BM_ReplotStripChart)->Arg(0)->Arg(50)->Arg(100);

// The baseline's chart of vantrel-load: four series with the given number of points each,
// smooth (0) or noisy (1).
void BM_ReplotBaselineChart(benchmark::State& state) {
    load::BaselineChartWindow baseline;
    QCustomPlot* plot = baseline.plot;
    qt::QtChart& chart = baseline.chart;
    for (int s = 0; s < load::kBaselineSeries; ++s) {
        for (int i = 0; i < state.range(0); ++i) {
            chart.series(s).add(traceValue(i, s, state.range(1) != 0));
        }
    }
    for (auto _ : state) {
        plot->replot();
    }
}
BENCHMARK(BM_ReplotBaselineChart)->ArgsProduct({{0, 500, 1000}, {0, 1}});

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    VantrelApplication app(qtArgc, qtArgv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
