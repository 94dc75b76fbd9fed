// What one polling period of the window costs, piece by piece, to explain the load run's
// figures: the logger tick and the meter tick on the real window (Qt adapters included, with and
// without recording), the painting of the widgets a pair of ticks changes, and one replot of
// each chart (the oscilloscope and the strip chart inside the window, and the plain baseline's
// chart of vantrel-load) at the point counts they hold, the oscilloscope's traces layer replotted
// alone, and the ways of drawing a two-pixel trace. A replot is what the charts' coalescing timer
// runs, 25 times a second at most for the oscilloscope under 10 ms polling.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>
#include <unistd.h>
#include <cstdlib>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "app/window/ostrel.h"
#include "app/window/qt_chart.h"
#include "app/window/trace_graph.h"
#include "app/window/vantrel_application.h"
#include "bench/load/plain_chart.h"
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

// The points fed to a trace: a smooth sine of the logger's range (0), the same with the noise of
// a logger input (0.01 V) taken at its 10-bit resolution, a new value each point (1), or one
// value for both points of an answer, as the plain modes give (2).
enum TraceKind { kSmooth = 0, kNoisy = 1, kNoisyAnswers = 2 };

double traceValue(int i, int series, int kind) {
    const int at = kind == kNoisyAnswers ? i / 2 : i;
    const double v = 3.0 + 2.0 * std::sin(at * 0.015 + series);
    if (kind == kSmooth) {
        return v;
    }
    constexpr double kStep = 7.5315 / 1023;
    const double noise = 0.01 * (((at * 7919 + series * 104729) % 201) / 100.0 - 1.0);
    return std::round((v + noise) / kStep) * kStep;
}

const char* kindLabel(int kind) {
    return kind == kSmooth ? "smooth" : kind == kNoisy ? "noisy" : "noisy answers";
}

// The oscilloscope inside the window: both level markers (1000 points each, drawn at start) and
// both traces with the given number of points each (args: points, TraceKind).
WindowRig& oscilloscopeRig(benchmark::State& state, std::unique_ptr<WindowRig>& rig) {
    rig = std::make_unique<WindowRig>(false);
    Chart& osc = *rig->window->controls().QXLogger_OSC;
    const auto points = static_cast<int>(state.range(0));
    for (int trace : {kTraceInput1, kTraceInput2}) {
        osc.series(trace).clear();
        for (int i = 0; i < points; ++i) {
            osc.series(trace).add(traceValue(i, trace, static_cast<int>(state.range(1))));
        }
    }
    rig->plot("QXLogger_OSC")->replot();
    state.SetLabel(kindLabel(static_cast<int>(state.range(1))));
    return *rig;
}

// One whole replot of the oscilloscope: axes, tick labels, grid, markers and traces.
void BM_ReplotOscilloscope(benchmark::State& state) {
    std::unique_ptr<WindowRig> rig;
    QCustomPlot* plot = oscilloscopeRig(state, rig).plot("QXLogger_OSC");
    for (auto _ : state) {
        plot->replot();
    }
}
BENCHMARK(BM_ReplotOscilloscope)->ArgsProduct({{0, 500, 1000}, {kSmooth, kNoisy, kNoisyAnswers}});

// One replot of the oscilloscope's traces layer alone: what the chart draws when only points
// were added.
void BM_ReplotOscilloscopeTraces(benchmark::State& state) {
    std::unique_ptr<WindowRig> rig;
    QCustomPlot* plot = oscilloscopeRig(state, rig).plot("QXLogger_OSC");
    QCPLayer* traces = plot->layer(QString::fromLatin1(qt::kTracesLayer));
    for (auto _ : state) {
        traces->replot();
    }
}
BENCHMARK(BM_ReplotOscilloscopeTraces)
    ->ArgsProduct({{0, 500, 1000}, {kSmooth, kNoisy, kNoisyAnswers}});

// The paint of the oscilloscope's widget that follows a replot: its layers' pictures put
// together (here into an image of the widget's size, as the backing store would get them).
void BM_PaintOscilloscope(benchmark::State& state) {
    std::unique_ptr<WindowRig> rig;
    QCustomPlot* plot = oscilloscopeRig(state, rig).plot("QXLogger_OSC");
    QImage target(plot->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        plot->render(&target);
    }
}
BENCHMARK(BM_PaintOscilloscope)->Args({1000, kNoisyAnswers});

// The ways of drawing the two-pixel traces, each on the oscilloscope's settings with two traces
// of 1000 points (two a noisy answer) on a buffered layer replotted alone: QCustomPlot's stroke
// of the wide pen (0), its fast polylines, each segment a line of its own (1), and the traces'
// one-pixel polylines shifted by whole pixels (2, qt::TraceGraph).
void BM_TraceDrawing(benchmark::State& state) {
    const auto way = static_cast<int>(state.range(0));
    QCustomPlot plot;
    plot.resize(518, 252);
    qt::SetUpOscilloscope(plot);
    plot.setPlottingHint(QCP::phFastPolylines, way == 1);
    plot.addLayer(QStringLiteral("lines"), plot.layer(plot.layerCount() - 1));
    QCPLayer* layer = plot.layer(QStringLiteral("lines"));
    layer->setMode(QCPLayer::lmBuffered);
    for (const qt::SeriesStyle& s : qt::OscilloscopeSeries()) {
        if (s.layer != qt::SeriesLayer::Traces) {
            continue;
        }
        QCPGraph* graph = way == 2 ? new qt::TraceGraph(plot.xAxis, plot.yAxis)
                                   : new QCPGraph(plot.xAxis, plot.yAxis);
        graph->setPen(QPen(s.color, s.width));
        graph->setLayer(layer);
        for (int i = 0; i < 1000; ++i) {
            if (i % 2 == 0) {  // one point an answer, as the window's traces hold them
                graph->addData(i, traceValue(i, plot.graphCount(), kNoisyAnswers));
            }
        }
    }
    plot.show();
    plot.replot();
    for (auto _ : state) {
        layer->replot();
    }
    state.SetLabel(way == 0 ? "stroked" : way == 1 ? "fast polylines" : "shifted one-pixel lines");
}
BENCHMARK(BM_TraceDrawing)->DenseRange(0, 2);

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

// The plain baseline's chart of vantrel-load (plain_chart.h), full sweeps of answers.
void BM_ReplotPlainChart(benchmark::State& state) {
    load::PlainChartWindow chart;
    for (int i = 0; i < state.range(0); i += 2) {
        chart.addAnswer(traceValue(i, 1, kNoisyAnswers), traceValue(i, 0, kNoisyAnswers));
    }
    for (auto _ : state) {
        chart.plot().replot();
    }
}
BENCHMARK(BM_ReplotPlainChart)->Arg(0)->Arg(500)->Arg(1000);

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
