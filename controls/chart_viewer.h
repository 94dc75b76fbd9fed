// The user's view of a held chart: the hold toggled from the chart itself, and the cursor
// readout that follows the mouse over it. The readout's lines for a point X come from the chart's
// owner; they are formed again when the mouse moves and, while the mouse stays over the chart,
// whenever what the screen shows changes (a new point under the cursor, a release). With the
// mouse away nothing is formed or drawn.
//
// Everything runs on the user-interface thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/held_chart.h"

namespace vantrel {

class ChartViewer {
  public:
    // The text lines of the readout for point X = x of the screen.
    using CursorLines = std::function<std::vector<std::string>(const HeldChart& chart, int x)>;

    // points: the width of the chart's bottom axis in points (X from 0 to points - 1); a mouse
    // position is taken to the nearest point within it. Binds the chart's hold, mouse and
    // screen-change events.
    ChartViewer(HeldChart& chart, int points, CursorLines lines);
    ChartViewer(const ChartViewer&) = delete;
    ChartViewer& operator=(const ChartViewer&) = delete;

    // The user's hold toggle: holds a running chart, releases a held one.
    void toggleHold();
    // The point X the mouse at bottom-axis coordinate x stands for.
    int pointAt(double x) const;

  private:
    void mouseMoved(double x);
    void mouseLeft();
    void showCursor();

    HeldChart& m_chart;
    int m_points;
    CursorLines m_lines;
    bool m_cursorShown = false;
    double m_mouseX = 0.0;
};

}  // namespace vantrel
