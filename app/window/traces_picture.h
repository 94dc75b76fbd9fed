// The kept picture of a chart's traces: the buffered layer of the traces (qt_chart.h) drawn
// where its points changed, instead of whole.
//
// The oscilloscope sweeps left to right and the strip chart fills from the left: between two
// replots only the few points added since are new, at the right end of each trace. The changes
// are noted as a range of X; drawing them clears the pixel columns their lines can reach (with
// the reach of the widest pen) in the layer's picture and draws every trace into those columns
// alone (TraceGraph::drawColumns), in the layer's order, so the columns hold what a whole
// drawing holds there, and the rest of the picture is untouched. Only those columns of the
// widget are repainted.
//
// Whatever moves the picture's pixels (a resize, a new layout of the axes after a style or font
// change, other axis ranges, a picture saved at another size, a layer moved or a buffer
// remade) asks for a whole replot, and points thinned (TraceGraph::thinsPoints) now or at the
// last drawing for the layer drawn whole: thinning draws other points over the whole line.
// A whole replot of the plot, wherever it comes from, leaves nothing to draw.
#pragma once

#include <qcustomplot.h>

#include <optional>
#include <vector>

namespace vantrel::qt {

class TraceGraph;

class TracesPicture {
  public:
    // The layer holds the traces (addTrace) alone; the plot owns both.
    TracesPicture(QCustomPlot& plot, QCPLayer& layer);
    TracesPicture(const TracesPicture&) = delete;
    TracesPicture& operator=(const TracesPicture&) = delete;

    // A trace drawn on the layer, in the order of the layer's drawing (the plot owns it).
    void addTrace(TraceGraph* trace) { m_traces.push_back(trace); }

    // The lines of the traces changed between these keys (both included).
    void noteChange(double fromKey, double toKey);

    enum class Drawing { NewPoints, Layer, Whole };
    // Draws the noted changes and forgets them; says what it drew, or which replot must draw
    // them (it is not made here: the caller makes it, and the picture then forgets them).
    Drawing drawChanges();

    // Everything is drawn (a replot of the layer or of the plot): nothing left to draw.
    void forget();

  private:
    struct Geometry {
        QRect axisRect;
        QCPRange keys, values;
        QSize size;
        double pixelRatio = 0;
        bool operator==(const Geometry&) const = default;
    };
    Geometry geometry() const;
    bool buffersValid() const;
    bool thinned() const;  // a trace's points are thinned

    QCustomPlot& m_plot;
    QCPLayer& m_layer;
    std::vector<TraceGraph*> m_traces;
    std::optional<Geometry> m_drawn;  // what the last whole replot drew with
    bool m_thinned = false;           // the last drawing thinned a trace's points
    double m_from = 0, m_to = -1;     // the noted change; none while m_from > m_to
};

}  // namespace vantrel::qt
