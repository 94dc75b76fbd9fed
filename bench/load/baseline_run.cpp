#include "bench/load/baseline_run.h"

#include <qcustomplot.h>

#include <cmath>
#include <numbers>

#include "app/window/qt_chart.h"
#include "app/window/qt_controls.h"
#include "bench/load/baseline_chart.h"
#include "bench/load/cpu_spans.h"

namespace vantrel::load {

int runBaseline(const RunSettings& settings, int periodMs) {
    BaselineChartWindow baseline;
    QCustomPlot* plot = baseline.plot;
    qt::QtChart& chart = baseline.chart;

    std::uint64_t ticks = 0, replots = 0;
    QObject::connect(plot, &QCustomPlot::afterReplot, [&replots] { ++replots; });
    qt::QtTimer timer(QStringLiteral("BaselineTimer"), periodMs, true);
    timer.onTimer([&chart, &ticks] {
        // Signals of the logger's range, each series its own: a sine, a square and two slow
        // ramps.
        const double t = static_cast<double>(ticks) * 0.01;
        const double values[kBaselineSeries] = {
            3.0 + 2.0 * std::sin(2.0 * std::numbers::pi * 0.5 * t),
            std::fmod(t, 5.0) < 2.5 ? 3.0 : 1.0,
            std::fmod(t, 7.0),
            7.0 - std::fmod(t, 7.0),
        };
        for (int i = 0; i < kBaselineSeries; ++i) {
            ChartSeries& series = chart.series(i);
            if (series.count() >= kBaselineSweepPoints) {
                series.clear();
            }
            series.add(values[i]);
        }
        ++ticks;
    });

    CpuSpans spans;
    spans.addTimer(timer.timer());
    spans.addReplot(*plot);
    const RunFigures figures = measureRun(settings, [&] {
        const std::vector<std::uint64_t> ns = spans.nanoseconds();
        return std::vector<std::uint64_t>{ticks, replots, ns[0], ns[1]};
    });
    printFigures(figures, {"ticks", "replots", "tick_ns", "replot_ns"}, {});
    return 0;
}

}  // namespace vantrel::load
