// Exactly the controls and services the logger's behaviour uses, under the window's names. The
// program picks them out of the window's controls, a test out of a fake window's.
#pragma once

#include "controls/controls.h"
#include "controls/services.h"
#include "controls/window_controls.h"

// X(name) per control: the names of window_control_list.h, which gives their kinds.
// clang-format off
#define VANTREL_LOGGER_CONTROLS(X) \
    X(QXLogger_OSC) \
    X(QXLogger_10bit) \
    X(QXLogger_8bit) \
    X(QXLogger_CSR) \
    X(QXLogger_Peak) \
    X(QXLogger_CH1) \
    X(QXLogger_CH2) \
    X(FiltrN) \
    X(FiltrMinMax) \
    X(Logger_Period_JvSpinEdit) \
    X(QXLogger_VCH1) \
    X(Logger_Signal1_Type) \
    X(QXLogger_LevelEdit_CH1) \
    X(QXLogger_VCH2) \
    X(Logger_Signal2_Type) \
    X(QXLogger_LevelEdit_CH2) \
    X(QXLogger_CalibrateEdit) \
    X(QXLogger_CalibrButton) \
    X(QXLogger_MainTimer)
// clang-format on

namespace vantrel {

struct LoggerControls {
    VANTREL_LOGGER_CONTROLS(VANTREL_WINDOW_CONTROL_FIELD)
    Clock* clock = nullptr;    // the record line's date and time
    Beeper* beeper = nullptr;  // the alarms
    Locale* locale = nullptr;  // decimal separator of readouts and edits

    // The logger's controls and services (clock, beeper, locale) out of the window's.
    static LoggerControls of(const WindowControls& window, const WindowServices& services) {
        LoggerControls c;
        VANTREL_LOGGER_CONTROLS(VANTREL_PICK_WINDOW_CONTROL)
        c.clock = services.clock;
        c.beeper = services.beeper;
        c.locale = services.locale;
        return c;
    }
};

}  // namespace vantrel
