// The controls of the main window that the behaviour reads or changes, under the names the window
// gives them (one field per entry of window_control_list.h). The window (Qt, app/) or a fake
// window (tests) owns the controls; this struct only points at them, and every pointer is set.
#pragma once

#include "controls/controls.h"
#include "controls/window_control_list.h"

namespace vantrel {

struct WindowControls {
#define VANTREL_CONTROL_FIELD(Kind, name) Kind* name = nullptr;
    VANTREL_WINDOW_CONTROLS(VANTREL_CONTROL_FIELD)
#undef VANTREL_CONTROL_FIELD
};

// Services the behaviour uses beside the controls.
class Clock;
class Beeper;
class Locale;
class ErrorDisplay;
struct WindowServices {
    Clock* clock = nullptr;
    Beeper* beeper = nullptr;
    Locale* locale = nullptr;
    ErrorDisplay* errors = nullptr;
};

// For an instrument's own list of the controls it uses, X(name) each (the kind comes from the
// window's list): the field of the window's control of that name, and its pick from `window`
// into `c`. (A declared name cannot stand in parentheses.)
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define VANTREL_WINDOW_CONTROL_FIELD(name) decltype(::vantrel::WindowControls::name) name = nullptr;
#define VANTREL_PICK_WINDOW_CONTROL(name) c.name = window.name;

}  // namespace vantrel
