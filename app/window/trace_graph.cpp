#include "app/window/trace_graph.h"

#include <cmath>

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

}  // namespace

void TraceGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const {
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
