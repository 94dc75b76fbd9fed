// The start-up probe of vantrel-startup's two children: the clock readings of a child's phases,
// written as one line to standard output when the top window's first paint begins, after which
// the child quits.
//
//     startup main_ns=... app_ns=... window_ns=... shown_ns=... paint_ns=...
//
// Every reading is CLOCK_MONOTONIC in nanoseconds, the clock the parent reads before it starts
// the child, so the parent can tell how long each phase took from the start of the process.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstdio>

#include "bench/startup/monotonic_clock.h"

namespace vantrel::startup {

// The readings of one start.
struct Phases {
    std::int64_t main = 0;    // main() entered: the libraries are loaded and relocated
    std::int64_t app = 0;     // the application object made
    std::int64_t window = 0;  // the main window built
    std::int64_t shown = 0;   // show() returned
};

// Watches the window for its first paint, then prints the line and quits the event loop.
class FirstPaint : public QObject {
  public:
    FirstPaint(QWidget& window, const Phases& phases) : m_phases(phases) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            std::printf(
                "startup main_ns=%lld app_ns=%lld window_ns=%lld shown_ns=%lld "
                "paint_ns=%lld\n",
                static_cast<long long>(m_phases.main), static_cast<long long>(m_phases.app),
                static_cast<long long>(m_phases.window), static_cast<long long>(m_phases.shown),
                static_cast<long long>(MonotonicNs()));
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    const Phases& m_phases;
    bool m_done = false;
};

}  // namespace vantrel::startup
