/*
 * Maps the enabled flag and the interval onto running or stopped ticks. The constructor and both
 * setters go through apply(), and each tick reaches the handler through tick().
 */
#include "app/core/core_timer.h"

namespace vantrel::qt {

CoreTimer::CoreTimer(int interval, bool enabled, EscapeHandler escaped)
    : m_enabled(enabled), m_interval(interval), m_escaped(std::move(escaped)) {
    QObject::connect(&m_ticks, &AlignedTicks::ticked, &m_ticks, [this] { tick(); });
    apply();
}

void CoreTimer::setEnabled(bool enabled) {
    if (enabled != m_enabled) {
        m_enabled = enabled;
        apply();
    }
}

void CoreTimer::setInterval(int ms) {
    if (ms != m_interval) {
        m_interval = ms;  // a running timer starts its new period now
        apply();
    }
}

void CoreTimer::apply() {
    if (m_enabled && m_interval > 0) {
        const bool starting = !m_ticks.isActive();
        m_ticks.start(m_interval);
        // Only a change from stopped to running is reported, not a new interval. A start from the
        // constructor goes unreported, as no handler is set yet.
        if (starting && m_onStart) {
            m_onStart();
        }
    } else {
        m_ticks.stop();
    }
}

void CoreTimer::tick() {
    if (!m_onTimer) {
        return;
    }
    // Qt's signal delivery must not be unwound by an exception.
    try {
        m_onTimer();
    } catch (...) {
        if (m_escaped) {
            m_escaped(std::current_exception());
        }
    }
}

}  // namespace vantrel::qt
