#include "logger/logger_calibration.h"

#include <bit>

namespace vantrel {

namespace {

bool inWindow(float k) {
    return k >= kCoefficientMin && k <= kCoefficientMax;  // false for not-a-number
}

}  // namespace

float CoefficientFromBytes(const CoefficientBytes& bytes) {
    const std::uint32_t word = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
                               (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
    return std::bit_cast<float>(word);
}

CoefficientBytes BytesOfCoefficient(float k) {
    const auto word = std::bit_cast<std::uint32_t>(k);
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

float CoefficientInUse(const std::optional<CoefficientBytes>& read) {
    if (!read) {
        return kCoefficientFallback;
    }
    const float k = CoefficientFromBytes(*read);
    return inWindow(k) ? k : kCoefficientFallback;
}

std::optional<float> CalibrationQuotient(float reference, float average) {
    // Written so that a not-a-number on either side skips the input as well.
    if (!(reference >= kCalibrationMinVolts && average >= kCalibrationMinVolts)) {
        return std::nullopt;
    }
    const auto k = static_cast<float>(double{reference} / double{average});
    if (!inWindow(k)) {
        return std::nullopt;
    }
    return k;
}

}  // namespace vantrel
