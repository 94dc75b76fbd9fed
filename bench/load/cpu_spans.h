// Where the CPU time of a run goes: the thread CPU time spent inside each polling timer's tick
// and each chart's replot, summed per kind. A tick starts when its timer event reaches the QTimer
// (an event filter sees it before delivery) and ends in a slot connected after the window's own;
// a replot runs from QCustomPlot's beforeReplot to its afterReplot and includes the repaint that
// puts the picture on the window. One clock reading costs well under a microsecond, against
// hundreds of microseconds a period.
#pragma once

#include <QObject>
#include <cstdint>
#include <vector>

class QCustomPlot;
class QTimer;

namespace vantrel::load {

class CpuSpans : public QObject {
  public:
    // Adds a kind of span and returns its index.
    int addTimer(QTimer& timer);
    int addReplot(QCustomPlot& plot);

    // Thread CPU time spent in each kind so far, in nanoseconds, in the order added.
    std::vector<std::uint64_t> nanoseconds() const { return m_total; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int add();
    void begin(int kind);
    void end(int kind);

    std::vector<QObject*> m_timers;  // the timer of each kind, null for a replot
    std::vector<std::uint64_t> m_total;
    std::vector<std::uint64_t> m_start;
};

}  // namespace vantrel::load
