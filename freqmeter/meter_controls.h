// Exactly the controls and services the frequency meter's behaviour uses, under the window's
// names. The program picks them out of the window's controls; a test may pick them out of a fake
// window.
#pragma once

#include "controls/controls.h"
#include "controls/services.h"
#include "controls/window_controls.h"

// X(name) per control: the names of window_control_list.h, which gives their kinds.
// clang-format off
#define VANTREL_METER_CONTROLS(X) \
    X(QXFrequencyMeter_FreqEdit) \
    X(QXFrequencyMeter_PromEdit) \
    X(QXFrequencyMeter_CalibrateEdit) \
    X(QXFrequencyMeter_CalibrateButton) \
    X(QXFrequencyMeter_ResultLabel) \
    X(Freq_Period_JvSpinEdit) \
    X(AnalisatorChart) \
    X(QXFrequencyMeter_Timer)
// clang-format on

namespace vantrel {

struct MeterControls {
    VANTREL_METER_CONTROLS(VANTREL_WINDOW_CONTROL_FIELD)
    Clock* clock = nullptr;    // the record line's date and time
    Locale* locale = nullptr;  // decimal separator of the result label

    // The meter's controls and services (clock, locale) out of the window's.
    static MeterControls of(const WindowControls& window, const WindowServices& services) {
        MeterControls c;
        VANTREL_METER_CONTROLS(VANTREL_PICK_WINDOW_CONTROL)
        c.clock = services.clock;
        c.locale = services.locale;
        return c;
    }
};

}  // namespace vantrel
