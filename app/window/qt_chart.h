// The chart adapter of the control layer on QCustomPlot: line series by index, point count, clear,
// add, the double-click event, the context menu that saves a picture of the chart
// (chart_image.h), and the fixed settings of the window's two charts.
//
// The program never asks a chart to repaint. Every change of a series arms one single-shot timer
// (if it is not armed yet) and that timer's replot draws all the changes made meanwhile, so a
// change shows by itself at most the chart's replot delay after it was made, and a burst of
// changes, or a logger polled every 10 ms, costs one replot per delay instead of one per change.
//
// A replot redraws only what changed. The series draw on buffered layers of their own above the
// axes, "markers" and "traces" (in that order, so a trace crosses a marker; a chart without level
// markers has no "markers" layer): the axes, tick labels, grid, background and layout keep the
// picture they were drawn with, and the widget puts the layers' pictures together. A marker's
// change redraws the markers' layer; points added to a trace are drawn onto the traces' kept
// picture where their lines go (traces_picture.h), so a replot costs what its new points cost.
// Clearing a trace (a sweep restart, a double click) replots the whole chart, as do a resize and
// anything else that moves the picture's pixels. The overlay's layer (chart_overlay.h) goes above
// both when it first shows something.
#pragma once

#include <qcustomplot.h>

#include <QColor>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/window/chart_overlay.h"
#include "app/window/traces_picture.h"
#include "controls/controls.h"

namespace vantrel::qt {

class ChartImageMenu;

inline constexpr int kReplotDelayMs = 40;
// The meter's strip chart moves at most 100 points a second across 100 points of width; it is
// redrawn at a slower pace than the oscilloscope, still well within what the eye follows.
inline constexpr int kStripChartReplotDelayMs = 100;

// The chart's buffered layers of series, by name.
inline constexpr char kTracesLayer[] = "traces";
inline constexpr char kMarkersLayer[] = "markers";

// The keys that hold the charts from anywhere in the window (their menu entries show them):
// Pause the oscilloscope, Shift+Pause the strip chart. No control takes either for itself.
QKeySequence OscilloscopeHoldKey();
QKeySequence StripChartHoldKey();

class QtChart;

// Where a series is drawn: on the layer of the traces, redrawn as points arrive, or on that of
// the level markers, redrawn when a level changes.
enum class SeriesLayer { Traces, Markers };

// A line series to create: its name, colour, pen width in pixels and layer. pairs: its points
// come two an answer (X even, then odd), and a pair of equal values draws as one point, at the
// X of its first: a step two points wide is less than a pixel wide on the chart.
struct SeriesStyle {
    QString name;
    QColor color;
    int width = 1;
    SeriesLayer layer = SeriesLayer::Traces;
    bool pairs = false;
};

// One line series: a QCPGraph whose points have X = 0, 1, 2, ... in the order they were added.
//
// A run of points of the same value is a horizontal line: the graph keeps only the run's first
// and last point, which draw the same line (a level marker's 1000 points are two). A series of
// pairs also keeps one point of an equal pair (SeriesStyle). count() is the number of points
// added, as the program sees the series.
class QtChartSeries : public ChartSeries {
  public:
    QtChartSeries(QtChart& chart, QCPGraph* graph, const SeriesStyle& style)
        : m_chart(chart), m_graph(graph), m_layer(style.layer), m_pairs(style.pairs) {}
    int count() const override;
    void clear() override;
    void add(double y) override;
    QCPGraph* graph() const { return m_graph; }

  private:
    QtChart& m_chart;
    QCPGraph* m_graph;
    SeriesLayer m_layer;
    bool m_pairs;
    int m_count = 0;
};

class QtChart : public Chart {
  public:
    // What a replot draws: a layer of series alone, or the whole chart.
    enum Redraw : unsigned { kRedrawTraces = 1, kRedrawMarkers = 2, kRedrawAll = 4 };

    // Creates the series on the plot in index order with their layers, the plot's context menu
    // and what is drawn over the series (chart_overlay.h); the plot (owned by the window) keeps
    // them.
    QtChart(QCustomPlot* plot, const std::vector<SeriesStyle>& series,
            CursorBoxLayout cursorBox = CursorBoxLayout::Column, int replotDelayMs = kReplotDelayMs,
            const QKeySequence& holdKey = OscilloscopeHoldKey());
    int seriesCount() const override { return static_cast<int>(m_series.size()); }
    QtChartSeries& series(int index) override;
    void onDblClick(Handler h) override { m_onDblClick = std::move(h); }
    void onHoldToggle(Handler h) override { m_overlay->onHoldToggle(std::move(h)); }
    void showHeld(bool held) override { m_overlay->showHeld(held); }
    void onMouseMove(std::function<void(double)> h) override {
        m_overlay->onMouseMove(std::move(h));
    }
    void onMouseLeave(Handler h) override { m_overlay->onMouseLeave(std::move(h)); }
    void showCursor(double x, const std::vector<std::string>& lines) override {
        m_overlay->showCursor(x, lines);
    }
    void hideCursor() override { m_overlay->hideCursor(); }

    QCustomPlot* plot() const { return m_plot; }
    // The context menu, owned by the plot.
    ChartImageMenu* imageMenu() const { return m_imageMenu; }
    // The hold mark and the cursor readout, owned by the plot.
    ChartOverlay* overlay() const { return m_overlay; }
    // True while a replot is armed and not yet drawn.
    bool replotPending() const { return m_replot.isActive(); }
    // The single-shot timer of the replot: its timeout draws (its first receiver), so a receiver
    // connected later sees the chart drawn.
    QTimer& replotTimer() { return m_replot; }
    // What the last replot drew: kRedrawAll, or the bits of the layers; 0 before the first.
    unsigned lastRedraw() const { return m_lastRedraw; }
    // How the last replot that drew the traces drew them: their new points alone, their layer
    // or the whole chart.
    TracesPicture::Drawing lastTracesDrawing() const { return m_lastTracesDrawing; }
    // Arms the replot that will draw the changes made until it fires; what: Redraw bits.
    void scheduleReplot(unsigned what);
    // The lines of the traces changed between these keys: drawn by the next replot.
    void noteTraceChange(double fromKey, double toKey) { m_picture->noteChange(fromKey, toKey); }

  private:
    void replot();

    QCustomPlot* m_plot;
    QCPLayer* m_traces = nullptr;
    QCPLayer* m_markers = nullptr;
    std::unique_ptr<TracesPicture> m_picture;
    std::vector<std::unique_ptr<QtChartSeries>> m_series;
    QTimer m_replot;
    unsigned m_pending = 0;
    unsigned m_lastRedraw = 0;
    TracesPicture::Drawing m_lastTracesDrawing = TracesPicture::Drawing::Whole;
    Handler m_onDblClick;
    ChartImageMenu* m_imageMenu;
    ChartOverlay* m_overlay;
};

// A plot whose first picture is drawn when it is first laid out at its size (shown, grabbed, or
// anything else that sends its resize), not also by the replot QCustomPlot's constructor queues
// for itself: the window's charts are resized, and drawn, as the window shows, and that queued
// replot would draw both of them again, unchanged, before the window's first paint. Replots
// asked for later are queued as usual.
class WindowPlot : public QCustomPlot {
  public:
    explicit WindowPlot(QWidget* parent = nullptr);
};

// The fixed settings of the two charts of the main window: background, axes, cursor, no zoom,
// pan or legend (and no legend items). The series are made by QtChart.
void SetUpOscilloscope(QCustomPlot& plot);
void SetUpAnalyser(QCustomPlot& plot);
// The series of the oscilloscope in index order: Series2 (input 2), Series1 (input 1), Series3
// (input 1 level marker), Series4 (input 2 level marker); and of the analyser: Series5. The two
// traces take their points in pairs (samples A and B of an answer).
std::vector<SeriesStyle> OscilloscopeSeries();
std::vector<SeriesStyle> AnalyserSeries();

}  // namespace vantrel::qt
