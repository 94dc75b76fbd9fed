#include "app/window/traces_picture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/window/trace_graph.h"

namespace vantrel::qt {

namespace {

// QCPLayer keeps its picture (its paint buffer) to itself: reached here through a class of its
// own kind, as the layer's own replot reaches it. Never made.
class LayerBuffer : public QCPLayer {
  public:
    static QSharedPointer<QCPAbstractPaintBuffer> of(const QCPLayer& layer) {
        return (layer.*(&LayerBuffer::mPaintBuffer)).toStrongRef();
    }
};

// How far a trace's pixels reach from its line, in pixels: half the widest pen, the shift of
// the shifted lines and the rounding of the line's ends.
constexpr int kReach = TraceGraph::kMaxShiftedWidth + 1;

}  // namespace

TracesPicture::TracesPicture(QCustomPlot& plot, QCPLayer& layer) : m_plot(plot), m_layer(layer) {
    // Every whole replot draws all layers with the layout it has just made.
    QObject::connect(&m_plot, &QCustomPlot::afterReplot, &m_plot, [this] {
        m_drawn = geometry();
        m_thinned = thinned();
        forget();
    });
}

void TracesPicture::noteChange(double fromKey, double toKey) {
    if (m_from > m_to) {
        m_from = fromKey;
        m_to = toKey;
        return;
    }
    m_from = std::min(m_from, fromKey);
    m_to = std::max(m_to, toKey);
}

void TracesPicture::forget() {
    m_from = 0;
    m_to = -1;
}

TracesPicture::Geometry TracesPicture::geometry() const {
    const QSharedPointer<QCPAbstractPaintBuffer> buffer = LayerBuffer::of(m_layer);
    // The key axis's own rect: the plot's axisRect() walks its whole layout to find it.
    return Geometry{m_plot.xAxis->axisRect()->rect(), m_plot.xAxis->range(), m_plot.yAxis->range(),
                    buffer ? buffer->size() : QSize(), buffer ? buffer->devicePixelRatio() : 0.0};
}

bool TracesPicture::thinned() const {
    return std::any_of(m_traces.begin(), m_traces.end(),
                       [](const TraceGraph* trace) { return trace->thinsPoints(); });
}

bool TracesPicture::buffersValid() const {
    for (int i = 0; i < m_plot.layerCount(); ++i) {
        const QSharedPointer<QCPAbstractPaintBuffer> buffer = LayerBuffer::of(*m_plot.layer(i));
        if (!buffer || buffer->invalidated()) {
            return false;
        }
    }
    return true;
}

TracesPicture::Drawing TracesPicture::drawChanges() {
    if (m_from > m_to) {
        return Drawing::NewPoints;  // a whole replot drew them already
    }
    const double from = m_from, to = m_to;
    forget();
    if (!m_drawn || !(geometry() == *m_drawn) || !buffersValid() ||
        m_drawn->pixelRatio != std::round(m_drawn->pixelRatio)) {
        return Drawing::Whole;
    }
    // Points thinned now or at the last drawing are drawn differently over the whole line.
    const bool thins = thinned();
    if (std::exchange(m_thinned, thins) || thins) {
        return Drawing::Layer;
    }
    // The layer holds the traces alone, in the order they were made (its drawing order).
    const QList<QCPLayerable*> children = m_layer.children();
    if (children.size() != static_cast<qsizetype>(m_traces.size()) ||
        !std::equal(m_traces.begin(), m_traces.end(), children.begin())) {
        return Drawing::Layer;
    }
    const QSharedPointer<QCPAbstractPaintBuffer> buffer = LayerBuffer::of(m_layer);
    const double a = m_plot.xAxis->coordToPixel(from), b = m_plot.xAxis->coordToPixel(to);
    const int left = static_cast<int>(std::floor(std::min(a, b))) - kReach;
    const int right = static_cast<int>(std::ceil(std::max(a, b))) + kReach + 1;
    // The traces draw inside the axis rect alone (their layer's clip): the rest of the columns
    // is never drawn on.
    const QRect columns = QRect(left, 0, right - left, buffer->size().height())
                              .intersected(m_plot.xAxis->axisRect()->rect().translated(0, -1));
    if (columns.isEmpty()) {
        return Drawing::NewPoints;
    }

    std::unique_ptr<QCPPainter> painter(buffer->startPainting());
    if (!painter || !painter->isActive()) {
        return Drawing::Layer;
    }
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(columns, Qt::transparent);
    painter->restore();
    for (TraceGraph* trace : m_traces) {
        if (trace->realVisibility()) {
            trace->drawColumns(painter.get(), left, right);
        }
    }
    painter.reset();  // ends the painting, as the layer's own drawing does
    buffer->donePainting();
    m_plot.update(columns);
    return Drawing::NewPoints;
}

}  // namespace vantrel::qt
