/*
 * Builds a fixed-size chart with two traces and two constant level lines, then feeds the traces
 * one answer at a time. The constructor fills the level lines once; addAnswer changes only the
 * traces and does not redraw, so the replot is left to the caller.
 */
#include "bench/load/plain_chart.h"

#include "controls/window_layout.h"

namespace vantrel::load {

namespace {

// The default levels of the window's level edits, in volts.
constexpr double kLevelInput1 = 5.0;
constexpr double kLevelInput2 = 2.5;

}  // namespace

PlainChartWindow::PlainChartWindow() : m_plot(new QCustomPlot(&m_window)) {
    const ControlLayout& osc = LayoutOf("QXLogger_OSC");
    m_window.setFixedSize(osc.width, osc.height);
    m_plot->setGeometry(0, 0, osc.width, osc.height);
    m_plot->xAxis->setRange(0, kPlainSweepPoints - 1);
    m_plot->yAxis->setRange(0, 8);
    const struct {
        QColor color;
        int width;
    } graphs[] = {{QColor(0, 255, 0), 2},
                  {QColor(255, 0, 0), 2},
                  {QColor(0, 0, 255), 1},
                  {QColor(255, 255, 0), 1}};
    // The table's order fixes the graph indices: 0 and 1 are the traces addAnswer fills, 2 and 3
    // the levels.
    for (const auto& g : graphs) {
        m_plot->addGraph()->setPen(QPen(g.color, g.width));
    }
    for (int i = 0; i < kPlainSweepPoints; ++i) {
        m_plot->graph(2)->addData(i, kLevelInput1);
        m_plot->graph(3)->addData(i, kLevelInput2);
    }
    m_window.show();
}

void PlainChartWindow::addAnswer(double input1, double input2) {
    QCPGraph& input2Trace = *m_plot->graph(0);
    QCPGraph& input1Trace = *m_plot->graph(1);
    // Both traces grow together, so one count serves both. 500 answers fill x = 0 to 999; the next
    // clears them and starts at 0.
    if (input2Trace.dataCount() >= kPlainSweepPoints) {
        input2Trace.data()->clear();
        input1Trace.data()->clear();
    }
    const double x = input2Trace.dataCount();
    input1Trace.addData(x, input1);
    input1Trace.addData(x + 1, input1);
    input2Trace.addData(x, input2);
    input2Trace.addData(x + 1, input2);
}

}  // namespace vantrel::load
