/*
 * Drives periodic ticks from a kernel timer, with a QTimer standing in when that timer cannot be
 * armed. start() computes the first instant and arm() sets the descriptor; its readiness then
 * reaches expired(), which drains it and calls fire(). The fallback's timeout goes to fire()
 * directly, so both sources emit the same pair of signals.
 */
#include "app/core/aligned_ticks.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <ctime>

namespace vantrel::qt {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;

std::int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

timespec SpecOf(std::int64_t ns) {
    return {.tv_sec = static_cast<time_t>(ns / kNsPerSecond),
            .tv_nsec = static_cast<long>(ns % kNsPerSecond)};
}

}  // namespace

AlignedTicks::AlignedTicks() {
    m_fallback.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_fallback, &QTimer::timeout, this, [this] { fire(); });
}

AlignedTicks::~AlignedTicks() {
    // The notifier goes first, so that it never watches a closed descriptor.
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::int64_t AlignedTicks::FirstTickNs(std::int64_t nowNs, int intervalMs) {
    const std::int64_t period = static_cast<std::int64_t>(intervalMs) * kNsPerMs;
    if (intervalMs > kAlignedUpToMs) {
        return nowNs + period;
    }
    // Adding period - 1 before dividing rounds up to the grid. With 10 ms, a start at 23 ms gives
    // 28 and ticks at 30; one at 26 ms gives 31 and ticks at 40.
    const std::int64_t earliest = nowNs + period / 2;
    return (earliest + period - 1) / period * period;
}

void AlignedTicks::start(int intervalMs) {
    m_interval = intervalMs;
    m_active = true;
    if (!arm(FirstTickNs(MonotonicNs(), intervalMs))) {
        m_fallback.start(intervalMs);
    }
}

void AlignedTicks::stop() {
    m_active = false;
    m_fallback.stop();
    if (m_fd >= 0) {
        // An all-zero it_value disarms a timerfd; the descriptor and notifier stay for the next
        // start().
        const itimerspec disarmed{};
        ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &disarmed, nullptr);
    }
}

bool AlignedTicks::arm(std::int64_t firstNs) {
    if (m_fd < 0) {
        m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0) {
            return false;
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this,
                         [this] { expired(); });
    }
    // An earlier start may have left the fallback running, and both sources together would tick
    // twice.
    m_fallback.stop();
    const itimerspec when{
        .it_interval = SpecOf(static_cast<std::int64_t>(m_interval) * kNsPerMs),
        .it_value = SpecOf(firstNs),
    };
    return ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
}

void AlignedTicks::expired() {
    std::uint64_t expirations = 0;
    ssize_t n = 0;
    // The read resets the expiration count, without which the descriptor would stay readable and
    // wake the loop again.
    do {
        n = ::read(m_fd, &expirations, sizeof expirations);
    } while (n < 0 && errno == EINTR);
    // Nothing to read: the timer was re-armed or stopped after it became readable.
    if (n != static_cast<ssize_t>(sizeof expirations) || !m_active) {
        return;
    }
    fire();
}

void AlignedTicks::fire() {
    emit aboutToTick();
    emit ticked();
}

}  // namespace vantrel::qt
