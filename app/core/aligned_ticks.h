// Periodic ticks on the event loop of the thread that made them, phase-locked to a grid of their
// interval on the monotonic clock: the ticks of an interval of P ms fall on the instants that
// are whole multiples of P ms since the clock's origin. Two timers of the same interval (or of
// intervals that are multiples of each other, 10 and 50 ms, 10 and 500 ms) therefore expire at
// the same instants, to the nanosecond, and the kernel wakes the program once for all of them
// instead of once for each. A wake-up from idle is the largest single cost of a 10 ms polling
// period on a virtual machine (about 60-80 us of CPU time, measured with a bare loop of
// clock_nanosleep), so the logger and the meter polled at the same period cost one wake-up, not
// two.
//
// The instants come from a Linux timerfd armed with absolute times, watched by a QSocketNotifier
// (Qt Core). When no timerfd can be made (the process is out of descriptors), a precise QTimer
// ticks instead, unaligned.
//
// Intervals up to kAlignedUpToMs: the first tick comes at the first grid instant at least half
// an interval from the start (so between a half and one and a half intervals later: a period
// on average, as a timer started now would). Longer intervals are not aligned (nothing is saved
// by it, and their first tick would move by minutes): the first tick comes a full interval from
// the start. Ticks that were missed while the thread was busy are not made up: one tick runs,
// then the grid goes on, as QTimer does.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>

class QSocketNotifier;

namespace vantrel::qt {

class AlignedTicks : public QObject {
    Q_OBJECT

  public:
    static constexpr int kAlignedUpToMs = 1000;

    AlignedTicks();
    ~AlignedTicks() override;
    AlignedTicks(const AlignedTicks&) = delete;
    AlignedTicks& operator=(const AlignedTicks&) = delete;

    // (Re)starts the ticks with this interval (above 0), the first as described above.
    void start(int intervalMs);
    void stop();
    bool isActive() const { return m_active; }
    int interval() const { return m_interval; }

    // Runs a tick now, as an expiry would (aboutToTick, then ticked); the grid goes on.
    void fire();

    // The first instant of the grid a start at `nowNs` ticks at (monotonic nanoseconds).
    static std::int64_t FirstTickNs(std::int64_t nowNs, int intervalMs);

  signals:
    // Emitted right before ticked(), for a benchmark that measures the tick's cost.
    void aboutToTick();
    void ticked();

  private:
    void expired();
    bool arm(std::int64_t firstNs);

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_fallback;
    bool m_active = false;
    int m_interval = 0;
};

}  // namespace vantrel::qt
