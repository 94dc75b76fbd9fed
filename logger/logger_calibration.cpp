#include "logger/logger_calibration.h"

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
    if (!InCoefficientWindow(k)) {
        return std::nullopt;
    }
    return k;
}

}  // namespace vantrel
