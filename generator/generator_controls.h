// Exactly the controls and services the generator's behaviour uses, under the window's names.
// The program picks them out of the window's controls; a test may pick them out of a fake
// window.
#pragma once

#include "controls/controls.h"
#include "controls/services.h"

// X(Kind, name) per control, as in window_control_list.h.
// clang-format off
#define VANTREL_GENERATOR_CONTROLS(X) \
    X(ComboBox, QXGenerator_OUT1Type) \
    X(CheckBox, QXGenerator_OUT1Value) \
    X(ComboBox, QXGenerator_OUT1Freq) \
    X(ComboBox, QXGenerator_OUT2Type) \
    X(CheckBox, QXGenerator_OUT2Value) \
    X(ComboBox, QXGenerator_OUT2Freq) \
    X(CheckBox, QXGenerator_OUT3Value) \
    X(Edit, AddrEdit) \
    X(Edit, INDataEdit) \
    X(Edit, OutDataEdit)
// clang-format on

namespace vantrel {

struct GeneratorControls {
#define VANTREL_CONTROL_FIELD(Kind, name) Kind* name = nullptr;
    VANTREL_GENERATOR_CONTROLS(VANTREL_CONTROL_FIELD)
#undef VANTREL_CONTROL_FIELD
    Locale* locale = nullptr;        // decimal separator of the frequency lists
    ErrorDisplay* errors = nullptr;  // the register panel's conversion errors

    // The generator's controls out of the window's (any struct with the same fields) and its
    // services (locale, errors).
    template <class Window, class Services>
    static GeneratorControls of(const Window& window, const Services& services) {
        GeneratorControls c;
#define VANTREL_PICK(Kind, name) c.name = window.name;
        VANTREL_GENERATOR_CONTROLS(VANTREL_PICK)
#undef VANTREL_PICK
        c.locale = services.locale;
        c.errors = services.errors;
        return c;
    }
};

}  // namespace vantrel
