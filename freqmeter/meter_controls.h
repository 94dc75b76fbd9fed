// Exactly the controls and services the frequency meter's behaviour uses, under the window's
// names. The program picks them out of the window's controls; a test may pick them out of a fake
// window.
#pragma once

#include "controls/controls.h"
#include "controls/services.h"

// X(Kind, name) per control, as in window_control_list.h.
// clang-format off
#define VANTREL_METER_CONTROLS(X) \
    X(Edit, QXFrequencyMeter_FreqEdit) \
    X(Edit, QXFrequencyMeter_PromEdit) \
    X(Edit, QXFrequencyMeter_CalibrateEdit) \
    X(Label, QXFrequencyMeter_ResultLabel) \
    X(SpinBox, Freq_Period_JvSpinEdit) \
    X(Chart, AnalisatorChart) \
    X(Timer, QXFrequencyMeter_Timer)
// clang-format on

namespace vantrel {

struct MeterControls {
#define VANTREL_CONTROL_FIELD(Kind, name) Kind* name = nullptr;
    VANTREL_METER_CONTROLS(VANTREL_CONTROL_FIELD)
#undef VANTREL_CONTROL_FIELD
    Clock* clock = nullptr;    // the record line's date and time
    Locale* locale = nullptr;  // decimal separator of the result label

    // The meter's controls out of the window's (any struct with the same fields) and its
    // services (clock, locale).
    template <class Window, class Services>
    static MeterControls of(const Window& window, const Services& services) {
        MeterControls c;
#define VANTREL_PICK(Kind, name) c.name = window.name;
        VANTREL_METER_CONTROLS(VANTREL_PICK)
#undef VANTREL_PICK
        c.clock = services.clock;
        c.locale = services.locale;
        return c;
    }
};

}  // namespace vantrel
