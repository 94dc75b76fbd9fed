// The window's controls for a program without a display: every label, edit, box, button and
// chart held in memory, and the window's four timers made by a factory (on Qt Core's event loop
// in vantrel-cli, ticked by hand in tests). The memory controls are the in-memory ones of
// controls/fake_controls.h: they keep the event rules of controls/controls.h (the control
// contract holds them to those of the window), start with the layout's values, and a chart's
// series hold at most one sweep of points, as the instruments clear them. Owned and used on one
// thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controls/fake_controls.h"
#include "controls/window_controls.h"
#include "controls/window_layout.h"

namespace vantrel {

class HeadlessControls {
  public:
    // Makes a timer with the layout's interval and state (its `interval` and `enabled`).
    using TimerFactory = std::function<std::unique_ptr<Timer>(const ControlLayout& layout)>;

    // `decimalSeparator`: the user's, for the edits whose layout text is a decimal number.
    HeadlessControls(char decimalSeparator, const TimerFactory& makeTimer);
    HeadlessControls(const HeadlessControls&) = delete;
    HeadlessControls& operator=(const HeadlessControls&) = delete;

    // Every pointer set: the memory controls, the timers of the factory.
    const WindowControls& controls() const { return m_controls; }
    // The memory controls by name (a user's choice in a box, a click), and the unused fake
    // timers among them.
    FakeWindow& memory() { return m_memory; }

  private:
    FakeWindow m_memory;
    std::vector<std::unique_ptr<Timer>> m_timers;
    WindowControls m_controls;
};

}  // namespace vantrel
