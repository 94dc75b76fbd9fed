/*
 * Adds up the thread CPU time between begin and end for each watched timer. A QTimer's span begins
 * in the event filter and ends in a timeout slot, while aligned ticks give a signal for both ends.
 * The vectors share one index, the kind returned on adding.
 */
#include "bench/load/cpu_spans.h"

#include <QEvent>
#include <QTimer>
#include <ctime>

#include "app/core/aligned_ticks.h"

namespace vantrel::load {

namespace {

std::uint64_t threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(t.tv_nsec);
}

}  // namespace

int CpuSpans::add() {
    m_total.push_back(0);
    m_start.push_back(0);
    return static_cast<int>(m_total.size()) - 1;
}

int CpuSpans::addTimer(QTimer& timer) {
    const int kind = add();
    m_timers.push_back(&timer);
    timer.installEventFilter(this);
    QObject::connect(&timer, &QTimer::timeout, this, [this, kind] { end(kind); });
    return kind;
}

int CpuSpans::addTicks(qt::AlignedTicks& ticks) {
    const int kind = add();
    // Aligned ticks need no event filter; the null entry only keeps the indexes of m_timers in
    // step with the totals.
    m_timers.push_back(nullptr);
    QObject::connect(&ticks, &qt::AlignedTicks::aboutToTick, this, [this, kind] { begin(kind); });
    QObject::connect(&ticks, &qt::AlignedTicks::ticked, this, [this, kind] { end(kind); });
    return kind;
}

bool CpuSpans::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Timer) {
        for (std::size_t kind = 0; kind < m_timers.size(); ++kind) {
            if (m_timers[kind] == watched) {
                begin(static_cast<int>(kind));
            }
        }
    }
    // Returning true would swallow the event and the timer would not fire.
    return false;
}

void CpuSpans::begin(int kind) {
    m_start[static_cast<std::size_t>(kind)] = threadCpuNs();
}

void CpuSpans::end(int kind) {
    const auto k = static_cast<std::size_t>(kind);
    // Zero marks a span that is not open, so an end without a begin adds nothing.
    if (m_start[k] != 0) {
        m_total[k] += threadCpuNs() - m_start[k];
        m_start[k] = 0;
    }
}

}  // namespace vantrel::load
