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
#pragma once

#include <qcustomplot.h>

namespace vantrel::qt {

class TraceGraph : public QCPGraph {
  public:
    static constexpr int kMaxShiftedWidth = 3;

    // Registers the graph with the axes' plot, which owns it (as QCustomPlot::addGraph does).
    TraceGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

  protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
};

}  // namespace vantrel::qt
