// Calibration coefficients of the logger's two inputs: single-precision floats held by the
// instrument, little-endian, at byte addresses 16..19 (input 1) and 20..23 (input 2), read and
// written one byte per frame (commands 5 and 6).
#pragma once

#include <cstdint>
#include <optional>

#include "link/coefficients.h"

namespace vantrel {

inline constexpr std::uint8_t kCoefficientAddress_CH1 = 16;
inline constexpr std::uint8_t kCoefficientAddress_CH2 = 20;
// A coefficient in use lies within the window of link/coefficients.h, or is the fallback.
inline constexpr float kCoefficientFallback = 1.0f;
// Both the reference and an input's averaged reading must reach this, in volts.
inline constexpr float kCalibrationMinVolts = 1.5f;

// The coefficient to use for what was read: the value when all four bytes came and it lies in
// the window, otherwise (fewer bytes, outside the window, not a number) the fallback 1.0.
float CoefficientInUse(const std::optional<CoefficientBytes>& read);

// The coefficient to write for a reference R and an averaged reading A, both in volts:
// R / A rounded to a float, when R and A reach 1.5 V and the quotient lies in the window.
std::optional<float> CalibrationQuotient(float reference, float average);

}  // namespace vantrel
