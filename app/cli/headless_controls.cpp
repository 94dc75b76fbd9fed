/*
 * Takes the window's controls from the in-memory window and replaces the timers among them by the
 * factory's, walking the window's list of controls by macro.
 */
#include "app/cli/headless_controls.h"

#include <stdexcept>
#include <string>

namespace vantrel {

namespace {

// Every control but a timer stays the memory one.
template <class Kind, class Make>
void TakeTimer(Kind*& /*control*/, const char* /*name*/, Make& /*make*/) {}

// The more specialised overload, chosen for Timer pointers alone.
template <class Make>
void TakeTimer(Timer*& control, const char* name, Make& make) {
    control = make(name);
}

}  // namespace

HeadlessControls::HeadlessControls(char decimalSeparator, const TimerFactory& makeTimer)
    : m_memory(decimalSeparator), m_controls(m_memory.controls()) {
    auto make = [&](const char* name) {
        std::unique_ptr<Timer> t = makeTimer(LayoutOf(name));
        if (!t) {
            throw std::logic_error(std::string("no timer made for ") + name);
        }
        m_timers.push_back(std::move(t));
        // The vector owns the timer; the raw pointer stays valid when the vector grows.
        return m_timers.back().get();
    };
#define VANTREL_TAKE_TIMER(Kind, name) TakeTimer(m_controls.name, #name, make);
    VANTREL_WINDOW_CONTROLS(VANTREL_TAKE_TIMER)
#undef VANTREL_TAKE_TIMER
}

}  // namespace vantrel
