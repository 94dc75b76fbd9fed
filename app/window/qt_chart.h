// The chart adapter of the control layer on QCustomPlot: line series by index, point count, clear,
// add, the double-click event, the context menu that saves a picture of the chart
// (chart_image.h), and the fixed settings of the window's two charts.
//
// The program never asks a chart to repaint. Every change of a series arms one single-shot timer
// (if it is not armed yet) and that timer's replot draws all the changes made meanwhile, so a
// change shows by itself at most kReplotDelayMs after it was made, and a burst of changes, or a
// logger polled every 10 ms, costs one replot per kReplotDelayMs instead of one per change.
#pragma once

#include <QColor>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/window/chart_overlay.h"
#include "controls/controls.h"

class QCPGraph;
class QCustomPlot;

namespace vantrel::qt {

class ChartImageMenu;

inline constexpr int kReplotDelayMs = 40;

class QtChart;

// One line series: a QCPGraph whose points have X = 0, 1, 2, ... in the order they were added.
//
// A run of points of the same value is a horizontal line: the graph keeps only the run's first
// and last point, which draws the same line (a level marker's 1000 points are two). count() is
// the number of points added, as the program sees the series.
class QtChartSeries : public ChartSeries {
  public:
    QtChartSeries(QtChart& chart, QCPGraph* graph) : m_chart(chart), m_graph(graph) {}
    int count() const override;
    void clear() override;
    void add(double y) override;
    QCPGraph* graph() const { return m_graph; }

  private:
    QtChart& m_chart;
    QCPGraph* m_graph;
    int m_count = 0;
};

// A line series to create: its name, colour and pen width in pixels.
struct SeriesStyle {
    QString name;
    QColor color;
    int width = 1;
};

class QtChart : public Chart {
  public:
    // Creates the series on the plot in index order, the plot's context menu and what is drawn
    // over the series (chart_overlay.h); the plot (owned by the window) keeps them.
    QtChart(QCustomPlot* plot, const std::vector<SeriesStyle>& series,
            CursorBoxLayout cursorBox = CursorBoxLayout::Column);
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
    // Arms the replot that will draw the changes made until it fires.
    void scheduleReplot();

  private:
    QCustomPlot* m_plot;
    std::vector<std::unique_ptr<QtChartSeries>> m_series;
    QTimer m_replot;
    Handler m_onDblClick;
    ChartImageMenu* m_imageMenu;
    ChartOverlay* m_overlay;
};

// The fixed settings of the two charts of the main window: background, axes, cursor, no zoom,
// pan or legend. The series are made by QtChart.
void setUpOscilloscope(QCustomPlot& plot);
void setUpAnalyser(QCustomPlot& plot);
// The series of the oscilloscope in index order: Series2 (input 2), Series1 (input 1), Series3
// (input 1 level marker), Series4 (input 2 level marker); and of the analyser: Series5.
std::vector<SeriesStyle> oscilloscopeSeries();
std::vector<SeriesStyle> analyserSeries();

}  // namespace vantrel::qt
