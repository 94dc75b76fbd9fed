// Exactly the controls and services the logger's behaviour uses, under the window's names. The
// program picks them out of the window's controls; a test may pick them out of a fake window.
#pragma once

#include "controls/controls.h"
#include "controls/services.h"

// X(Kind, name) per control, as in window_control_list.h.
// clang-format off
#define VANTREL_LOGGER_CONTROLS(X) \
    X(Chart, QXLogger_OSC) \
    X(CheckBox, QXLogger_10bit) \
    X(CheckBox, QXLogger_8bit) \
    X(Label, QXLogger_CSR) \
    X(CheckBox, QXLogger_Peak) \
    X(CheckBox, QXLogger_CH1) \
    X(CheckBox, QXLogger_CH2) \
    X(SpinBox, FiltrN) \
    X(CheckBox, FiltrMinMax) \
    X(SpinBox, Logger_Period_JvSpinEdit) \
    X(Label, QXLogger_VCH1) \
    X(Button, Logger_Signal1_Type) \
    X(Edit, QXLogger_LevelEdit_CH1) \
    X(Label, QXLogger_VCH2) \
    X(Button, Logger_Signal2_Type) \
    X(Edit, QXLogger_LevelEdit_CH2) \
    X(Edit, QXLogger_CalibrateEdit) \
    X(Timer, QXLogger_MainTimer)
// clang-format on

namespace vantrel {

struct LoggerControls {
#define VANTREL_CONTROL_FIELD(Kind, name) Kind* name = nullptr;
    VANTREL_LOGGER_CONTROLS(VANTREL_CONTROL_FIELD)
#undef VANTREL_CONTROL_FIELD
    Clock* clock = nullptr;    // the record line's date and time
    Beeper* beeper = nullptr;  // the alarms
    Locale* locale = nullptr;  // decimal separator of readouts and edits

    // The logger's controls out of the window's (any struct with the same fields) and its
    // services (clock, beeper, locale).
    template <class Window, class Services>
    static LoggerControls of(const Window& window, const Services& services) {
        LoggerControls c;
#define VANTREL_PICK(Kind, name) c.name = window.name;
        VANTREL_LOGGER_CONTROLS(VANTREL_PICK)
#undef VANTREL_PICK
        c.clock = services.clock;
        c.beeper = services.beeper;
        c.locale = services.locale;
        return c;
    }
};

}  // namespace vantrel
