// The baseline's window: what a straightforward program showing the logger's two inputs would
// draw, written against stock QCustomPlot and nothing of the main window's chart code. A bare
// QWidget holds one QCustomPlot of the oscilloscope's size with four QCPGraphs in the window's
// colours and pen widths: two traces of 2 px fed in sweeps of 1000 points (two points an answer,
// both traces cleared when the first holds 1000), and two level markers of 1 px, each 1000
// points of the window's default level. The axes are fixed to the oscilloscope's ranges (0 to
// 999, 0 to 8 V).
//
// Two looks: the same pixels as the window's traces (antialiasing off and fast polylines, one
// call each, everything else as QCustomPlot sets it by default), and QCustomPlot's defaults
// alone (antialiased traces), what a program gets that sets nothing.
#pragma once

#include <qcustomplot.h>

#include <QWidget>

namespace vantrel::load {

inline constexpr int kPlainSweepPoints = 1000;

enum class PlainLook { SamePixels, StockDefaults };

class PlainChartWindow {
  public:
    explicit PlainChartWindow(PlainLook look = PlainLook::SamePixels);
    PlainChartWindow(const PlainChartWindow&) = delete;
    PlainChartWindow& operator=(const PlainChartWindow&) = delete;

    // One answer of the logger: two points of each input's value, after the sweep check.
    void addAnswer(double input1, double input2);

    QWidget& window() { return m_window; }
    QCustomPlot& plot() { return *m_plot; }
    // Trace 0 is input 2, trace 1 input 1, as on the window's oscilloscope.
    QCPGraph& trace(int index) { return *m_plot->graph(index); }

  private:
    QWidget m_window;
    QCustomPlot* m_plot;  // owned by the window
};

}  // namespace vantrel::load
