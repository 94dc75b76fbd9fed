// A chart line drawn for less than QCustomPlot's own stroke of a wide pen, looking the same.
//
// QCustomPlot strokes a polyline of a pen wider than one pixel with Qt's stroker, which builds
// the outline of the whole line and fills it: most of a replot's time at 1000 points. A line of
// width w (2 for the traces) is drawn here as w x w one-pixel polylines, shifted one pixel apart
// in X and in Y and centred on the line: together they light the pixels the stroke of the w-pixel
// pen lights, a pixel more or less where a slope steps, and a one-pixel polyline is Qt's fastest
// line.
//
// Where the result could differ from the stroke (an antialiased painter, a vector device such
// as a PDF, a dashed pen, a pen wider than kMaxShiftedWidth) QCustomPlot draws the line itself.
// A picture saved as PNG is drawn the same way as the screen.
//
// drawColumns draws the graph as its layer draws it but into some pixel columns alone, for a
// chart that draws only what is new onto its kept picture (qt_chart.h): the pixels inside the
// columns are those of a whole drawing.
#pragma once

#include <qcustomplot.h>

#include <optional>

namespace vantrel::qt {

class TraceGraph : public QCPGraph {
  public:
    static constexpr int kMaxShiftedWidth = 3;

    // Registers the graph with the axes' plot, which owns it (as QCustomPlot::addGraph does).
    TraceGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

    // Draws the graph with the painter as its layer does (clipped to the axis rect, with the
    // graph's antialiasing), limited to the columns [left, right) of pixels: the clip takes
    // them alone, and only the part of the line reaching into them is stroked, with a margin
    // wider than any pen so that where that part ends (a cap instead of a join) lies outside.
    // The line's points are those of a whole drawing (they are computed over all the data).
    void drawColumns(QCPPainter* painter, int left, int right);

    // True when QCustomPlot thins the points to pixel columns (adaptive sampling of more
    // points than twice the pixels they span): the points drawn for old data then change as
    // data is added, and only a whole drawing shows them right.
    bool thinsPoints() const;

  protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
    // While drawColumns draws an unthinned line: the data from the last point left of the
    // columns' margin to the first right of it, not all of it.
    void getOptimizedLineData(QVector<QCPGraphData>* lineData,
                              const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;

  private:
    void drawLine(QCPPainter* painter, const QVector<QPointF>& lines) const;

    struct Columns {
        int left, right;
    };
    std::optional<Columns> m_columns;  // set while drawColumns draws
};

}  // namespace vantrel::qt
