#include "freqmeter/result_label.h"

#include "numbers/format_general.h"

namespace vantrel {

std::string ResultLabelText(float result, char separator) {
    const double r = result;
    double shown = r;
    const char* unit = " Гц";
    if (r >= 900000.0) {
        shown = r * 0.000001;
        unit = " МГц";
    } else if (r >= 900.0) {
        shown = r * 0.001;
        unit = " кГц";
    }
    return FormatGeneral(shown, 4, 3, separator) + unit;
}

}  // namespace vantrel
