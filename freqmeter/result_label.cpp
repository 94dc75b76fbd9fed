/*
 * Chooses the unit from the value before rounding, so 899999 stays in kHz: it scales to 899.999
 * and four digits show it as 900 кГц, not 0,9 МГц.
 */
#include "freqmeter/result_label.h"

#include "numbers/format_general.h"
#include "texts/ui_text.h"

namespace vantrel {

std::string ResultLabelText(float result, char separator) {
    const double r = result;
    double shown = r;
    if (r >= 900000.0) {
        shown = r * 0.000001;
        return ShownText("Meter", "%1 МГц").arg(FormatGeneral(shown, 4, 3, separator));
    }
    if (r >= 900.0) {
        shown = r * 0.001;
        return ShownText("Meter", "%1 кГц").arg(FormatGeneral(shown, 4, 3, separator));
    }
    return ShownText("Meter", "%1 Гц").arg(FormatGeneral(shown, 4, 3, separator));
}

}  // namespace vantrel
