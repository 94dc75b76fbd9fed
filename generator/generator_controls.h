// Exactly the controls and services the generator's behaviour uses, under the window's names.
// The program picks them out of the window's controls; a test may pick them out of a fake
// window.
#pragma once

#include "controls/controls.h"
#include "controls/services.h"
#include "controls/window_controls.h"

// X(name) per control: the names of window_control_list.h, which gives their kinds.
// clang-format off
#define VANTREL_GENERATOR_CONTROLS(X) \
    X(QXGenerator_OUT1Type) \
    X(QXGenerator_OUT1Value) \
    X(QXGenerator_OUT1Freq) \
    X(QXGenerator_OUT2Type) \
    X(QXGenerator_OUT2Value) \
    X(QXGenerator_OUT2Freq) \
    X(QXGenerator_OUT3Value) \
    X(AddrEdit) \
    X(INDataEdit) \
    X(OutDataEdit)
// clang-format on

namespace vantrel {

struct GeneratorControls {
    VANTREL_GENERATOR_CONTROLS(VANTREL_WINDOW_CONTROL_FIELD)
    Locale* locale = nullptr;        // decimal separator of the frequency lists
    ErrorDisplay* errors = nullptr;  // the register panel's conversion errors

    // The generator's controls and services (locale, errors) out of the window's.
    static GeneratorControls of(const WindowControls& window, const WindowServices& services) {
        GeneratorControls c;
        VANTREL_GENERATOR_CONTROLS(VANTREL_PICK_WINDOW_CONTROL)
        c.locale = services.locale;
        c.errors = services.errors;
        return c;
    }
};

}  // namespace vantrel
