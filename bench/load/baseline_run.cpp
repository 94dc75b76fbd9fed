/*
 * Feeds one plain chart from a polling timer and redraws it from a second timer, so that the cost
 * of this minimum can be measured. Each tick reads both signals at the clock's current millisecond
 * and adds the pair to the chart. The spans must be attached after the timers' own receivers and
 * before the timers start; MeasureRun then takes the counters through a callback.
 */
#include "bench/load/baseline_run.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

#include "bench/load/cpu_spans.h"
#include "bench/load/load_signals.h"
#include "bench/load/plain_chart.h"
#include "sim/noise.h"
#include "sim/sim_clock.h"
#include "sim/sim_logger.h"

namespace vantrel::load {

namespace {

constexpr std::uint64_t kSeed = 1;

// A signal as a 10-bit converter of the logger's full scale reads it, with uniform noise of the
// signal's own amplitude.
double reading(const sim::Waveform& w, std::uint64_t stream, std::int64_t ms) {
    constexpr double kStep = sim::SimLogger::kFullScaleVolts / 1024;
    const double volts = sim::ValueAt(w, static_cast<double>(ms) / 1000.0) +
                         w.noise * sim::NoiseAt(kSeed, stream, ms);
    // Codes stop at 0 and 1023, so a negative voltage reads as 0 V and the highest reading is one
    // step below full scale.
    return std::clamp(std::round(volts / kStep), 0.0, 1023.0) * kStep;
}

}  // namespace

int RunBaseline(const RunSettings& settings, int periodMs) {
    PlainChartWindow chart;
    const sim::Waveform input1 = LoadSignal(1), input2 = LoadSignal(2);
    sim::SteadyClock clock;

    std::uint64_t ticks = 0, replots = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(periodMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const std::int64_t ms = clock.milliseconds();
        chart.addAnswer(reading(input1, 1, ms), reading(input2, 2, ms));
        ++ticks;
    });
    QTimer replot;
    replot.setInterval(kPlainReplotMs);
    QObject::connect(&replot, &QTimer::timeout, [&] {
        chart.plot().replot();
        ++replots;
    });

    CpuSpans spans;
    spans.addTimer(tick);
    spans.addTimer(replot);
    tick.start();
    replot.start();
    const RunFigures figures = MeasureRun(settings, [&] {
        const std::vector<std::uint64_t> ns = spans.nanoseconds();
        // The order must match the names passed to PrintFigures; ns[0] is the tick because its
        // timer was added to the spans first.
        return std::vector<std::uint64_t>{ticks, replots, ns[0], ns[1]};
    });
    PrintFigures(figures, {"ticks", "replots", "tick_ns", "replot_ns"}, {});
    return 0;
}

}  // namespace vantrel::load
