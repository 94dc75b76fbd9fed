/*
 * Turns a chart's hold, mouse and screen-change events into calls back on it, remembering the last
 * mouse position so the readout can be formed again.
 */
#include "controls/chart_viewer.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

ChartViewer::ChartViewer(HeldChart& chart, int points, CursorLines lines)
    : m_chart(chart), m_points(points), m_lines(std::move(lines)) {
    // The handlers capture this, so the viewer must still exist whenever the chart raises one of
    // them.
    m_chart.onHoldToggle([this] { toggleHold(); });
    m_chart.onMouseMove([this](double x) { mouseMoved(x); });
    m_chart.onMouseLeave([this] { mouseLeft(); });
    m_chart.onShownChange([this] {
        if (m_cursorShown) {
            showCursor();
        }
    });
}

void ChartViewer::toggleHold() {
    m_chart.setHeld(!m_chart.held());
    m_chart.showHeld(m_chart.held());
}

int ChartViewer::pointAt(double x) const {
    // A NaN would pass through clamp and round, and casting it to int is undefined.
    if (!std::isfinite(x)) {
        return 0;
    }
    // With 1000 points, -3 gives 0, 2.5 gives 3 and 1200.7 gives 999.
    const double nearest = std::round(std::clamp(x, 0.0, static_cast<double>(m_points - 1)));
    return static_cast<int>(nearest);
}

void ChartViewer::mouseMoved(double x) {
    m_mouseX = x;
    m_cursorShown = true;
    showCursor();
}

void ChartViewer::mouseLeft() {
    if (!m_cursorShown) {
        return;
    }
    m_cursorShown = false;
    m_chart.hideCursor();
}

void ChartViewer::showCursor() {
    m_chart.showCursor(m_mouseX, m_lines(m_chart, pointAt(m_mouseX)));
}

}  // namespace vantrel
