// The control layer's Timer on aligned ticks of Qt Core (aligned_ticks.h), for programs without
// a window. The timer ticks while enabled with an interval above 0; a new interval or enabling it
// starts the ticks anew, the first about a period from now, on the grid of the interval that the
// program's other timers share. The handler runs on the thread that owns the timer, from its
// event loop; an exception escaping it is handed to the escape handler and the loop goes on.
#pragma once

#include <exception>
#include <functional>

#include "app/core/aligned_ticks.h"
#include "controls/controls.h"

namespace vantrel::qt {

class CoreTimer : public Timer {
  public:
    using EscapeHandler = std::function<void(const std::exception_ptr&)>;

    CoreTimer(int interval, bool enabled, EscapeHandler escaped);
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    int interval() const override { return m_interval; }
    void setInterval(int ms) override;
    void onTimer(Handler h) override { m_onTimer = std::move(h); }
    AlignedTicks& ticks() { return m_ticks; }

    // Runs the handler once now, as a tick would; the period goes on as it was.
    void tickNow() { tick(); }
    // Called each time the timer starts ticking (enabled with an interval above 0 after it was
    // not), from inside the call that started it.
    void onStart(Handler h) { m_onStart = std::move(h); }

  private:
    void apply();
    void tick();

    AlignedTicks m_ticks;
    bool m_enabled = false;
    int m_interval = 0;
    Handler m_onTimer;
    Handler m_onStart;
    EscapeHandler m_escaped;
};

}  // namespace vantrel::qt
