#include "app/window/trace_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vantrel::qt {

namespace {

bool finite(const QPointF& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Draws the polyline in runs of finite points: a NaN or an infinity leaves a gap, as it does
// in QCustomPlot's own drawing.
void drawFiniteRuns(QCPPainter* painter, const QVector<QPointF>& lines) {
    const QPointF* points = lines.constData();
    const qsizetype n = lines.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i == n || !finite(points[i])) {
            if (i - start > 1) {
                painter->drawPolyline(points + start, static_cast<int>(i - start));
            }
            start = i + 1;
        }
    }
}

// Pixels beyond the columns drawn whose line is still stroked: more than the reach of a pen
// of kMaxShiftedWidth (its caps and joins) and of the shifted lines.
constexpr double kColumnMargin = TraceGraph::kMaxShiftedWidth + 3;

}  // namespace

void TraceGraph::drawColumns(QCPPainter* painter, int left, int right) {
    painter->save();
    // The clip of the graph's layer (QCPLayer's draw), and the columns.
    painter->setClipRect(clipRect().translated(0, -1));
    constexpr int kTall = std::numeric_limits<int>::max() / 4;
    painter->setClipRect(QRect(left, -kTall, right - left, 2 * kTall), Qt::IntersectClip);
    applyDefaultAntialiasingHint(painter);
    m_columns = Columns{left, right};
    draw(painter);
    m_columns.reset();
    painter->restore();
}

bool TraceGraph::thinsPoints() const {
    if (!adaptiveSampling() || dataCount() < 2) {
        return false;
    }
    const double span = std::abs(keyAxis()->coordToPixel(data()->constBegin()->key) -
                                 keyAxis()->coordToPixel((data()->constEnd() - 1)->key));
    // As QCustomPlot decides, with a point to spare.
    return dataCount() + 1 > static_cast<int>(2 * span + 2);
}

void TraceGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                      const QCPGraphDataContainer::const_iterator& begin,
                                      const QCPGraphDataContainer::const_iterator& end) const {
    if (!m_columns || adaptiveSampling()) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    double low = keyAxis()->pixelToCoord(m_columns->left - kColumnMargin);
    double high = keyAxis()->pixelToCoord(m_columns->right + kColumnMargin);
    if (low > high) {
        std::swap(low, high);
    }
    // Unthinned, the line's points are the data's one for one: these are the ones a whole
    // drawing has there.
    const auto from = std::max(begin, data()->findBegin(low));
    const auto to = std::min(end, data()->findEnd(high));
    if (from >= to) {
        lineData->clear();
        return;
    }
    QCPGraph::getOptimizedLineData(lineData, from, to);
}

void TraceGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
    if (!m_columns || lines.size() < 2 || lines.front().x() > lines.back().x()) {
        drawLine(painter, lines);
        return;
    }
    // The points run left to right: the part of the line from the last point left of the
    // columns' margin to the first right of it.
    const double low = m_columns->left - kColumnMargin;
    const double high = m_columns->right + kColumnMargin;
    const auto byX = [](const QPointF& p, double x) { return p.x() < x; };
    auto first = std::lower_bound(lines.cbegin(), lines.cend(), low, byX);
    if (first != lines.cbegin()) {
        --first;
    }
    auto last = std::lower_bound(first, lines.cend(), high, byX);
    if (last != lines.cend()) {
        ++last;
    }
    drawLine(painter, QVector<QPointF>(first, last));
}

void TraceGraph::drawLine(QCPPainter* painter, const QVector<QPointF>& lines) const {
    const QPen pen = painter->pen();
    if (pen.style() == Qt::NoPen || pen.color().alpha() == 0) {
        return;
    }
    applyDefaultAntialiasingHint(painter);
    const int width = qRound(pen.widthF());
    if (width <= 1 || width > kMaxShiftedWidth || pen.style() != Qt::SolidLine ||
        painter->antialiasing() || painter->modes().testFlag(QCPPainter::pmVectorized)) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    QPen onePixel = pen;
    onePixel.setWidth(0);  // cosmetic: one device pixel
    painter->setPen(onePixel);
    // A one-pixel line lights the pixel a point falls in, a stroke of width w the w pixels whose
    // centres lie within w / 2 of the line: shifts of k - (w - 1) / 2 pixels (k = 0 .. w - 1)
    // light those.
    const double first = -(width - 1) / 2.0;
    for (int ky = 0; ky < width; ++ky) {
        for (int kx = 0; kx < width; ++kx) {
            const double dx = first + kx, dy = first + ky;
            painter->translate(dx, dy);
            drawFiniteRuns(painter, lines);
            painter->translate(-dx, -dy);
        }
    }
    painter->setPen(pen);
}

}  // namespace vantrel::qt
