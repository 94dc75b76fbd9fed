/*
 * Decides which coefficient is used after a read, which one a calibration may write, and how a
 * refusal is worded. Reading and calibrating share one window check, so a quotient accepted for
 * writing is also accepted when the same value is read back. CalibrationRefusal repeats the volts
 * test of CalibrationQuotient to pick its message, so the two must change together.
 */
#include "logger/logger_calibration.h"

#include "numbers/format_fixed.h"
#include "numbers/text_template.h"
#include "texts/ui_text.h"

namespace vantrel {

float CoefficientInUse(const std::optional<CoefficientBytes>& read) {
    if (!read) {
        return kCoefficientFallback;
    }
    const float k = CoefficientFromBytes(*read);
    return InCoefficientWindow(k) ? k : kCoefficientFallback;
}

std::optional<float> CalibrationQuotient(float reference, float average) {
    // Written so that a not-a-number on either side skips the input as well.
    if (!(reference >= kCalibrationMinVolts && average >= kCalibrationMinVolts)) {
        return std::nullopt;
    }
    const auto k = static_cast<float>(double{reference} / double{average});
    // The window is tested on the rounded float, the very value that would be written; 3.0 V over
    // 2.5 V gives about 1.2.
    if (!InCoefficientWindow(k)) {
        return std::nullopt;
    }
    return k;
}

std::string CalibrationRefusal(int input, float reference, float average, char separator) {
    if (CalibrationQuotient(reference, average)) {
        return {};
    }
    const std::string n = std::to_string(input);
    if (!(reference >= kCalibrationMinVolts && average >= kCalibrationMinVolts)) {
        return FillTemplate(TranslatedText("Calibration", kCalibrationTooLowHint),
                            {n, FormatFixed(kCalibrationMinVolts, 3, 1, separator)});
    }
    // The average has passed the volts test here, so the divisor is never zero.
    const double k = double{reference} / double{average};
    return FillTemplate(
        TranslatedText("Calibration", kCalibrationOutOfWindowHint),
        {n, FormatFixed(k, 6, 4, separator), FormatFixed(kCoefficientMin, 3, 2, separator),
         FormatFixed(kCoefficientMax, 3, 2, separator)});
}

}  // namespace vantrel
