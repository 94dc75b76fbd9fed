// Where the CPU time of a run goes: the thread CPU time spent inside each timer's timeout (the
// polling ticks, the charts' replots), summed per timer. A span starts when the timer event
// reaches the QTimer (an event filter sees it before delivery) and ends in a slot connected after
// the timer's own receivers. A replot draws into the chart's buffers and asks for a repaint; the
// repaint that follows is not inside the span. One clock reading costs well under a microsecond,
// against hundreds of microseconds a period. The polling timers tick on aligned ticks: their
// span runs from aboutToTick to a slot connected after their own receivers of ticked.
#pragma once

#include <QObject>
#include <cstdint>
#include <vector>

class QTimer;

namespace vantrel::qt {
class AlignedTicks;
}

namespace vantrel::load {

class CpuSpans : public QObject {
  public:
    // Adds a timer to watch and returns its index. Connect the timer's own receivers first.
    int addTimer(QTimer& timer);
    int addTicks(qt::AlignedTicks& ticks);

    // Thread CPU time spent in each kind so far, in nanoseconds, in the order added.
    std::vector<std::uint64_t> nanoseconds() const { return m_total; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int add();
    void begin(int kind);
    void end(int kind);

    std::vector<QObject*> m_timers;  // the timer of each kind
    std::vector<std::uint64_t> m_total;
    std::vector<std::uint64_t> m_start;
};

}  // namespace vantrel::load
