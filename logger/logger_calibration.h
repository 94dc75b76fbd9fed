// Calibration coefficients of the logger's two inputs: single-precision floats held by the
// instrument, little-endian, at byte addresses 16..19 (input 1) and 20..23 (input 2), read and
// written one byte per frame (commands 5 and 6).
#pragma once

#include "texts/ui_text.h"

#include <cstdint>
#include <optional>
#include <string>

#include "link/coefficients.h"

namespace vantrel {

inline constexpr std::uint8_t kCoefficientAddress_CH1 = 16;
inline constexpr std::uint8_t kCoefficientAddress_CH2 = 20;
// A coefficient in use lies within the window of link/coefficients.h, or is the fallback.
inline constexpr float kCoefficientFallback = 1.0f;
// Both the reference and an input's averaged reading must reach this, in volts.
inline constexpr float kCalibrationMinVolts = 1.5f;

// The lines the calibration button's hint adds under its own: the coefficients in use (after
// every read), and why an input was left as it was by the last calibration.
inline constexpr const char* kCoefficientsInUseHint =
    VANTREL_TEXT("Calibration", "Коэффициенты в работе: вход 1 - %1, вход 2 - %2");
inline constexpr const char* kCalibrationOutOfWindowHint = VANTREL_TEXT(
    "Calibration", "Вход %1 не откалиброван: коэффициент был бы %2, допустимы от %3 до %4");
inline constexpr const char* kCalibrationTooLowHint = VANTREL_TEXT(
    "Calibration", "Вход %1 не откалиброван: эталон и показание входа должны быть не ниже %2 В");

// The coefficient to use for what was read: the value when all four bytes came and it lies in
// the window, otherwise (fewer bytes, outside the window, not a number) the fallback 1.0.
float CoefficientInUse(const std::optional<CoefficientBytes>& read);

// The coefficient to write for a reference R and an averaged reading A, both in volts:
// R / A rounded to a float, when R and A reach 1.5 V and the quotient lies in the window.
std::optional<float> CalibrationQuotient(float reference, float average);

// Why CalibrationQuotient gives nothing for input `input` (1 or 2), as a hint line with numbers
// in the user's separator; empty when it gives a coefficient.
std::string CalibrationRefusal(int input, float reference, float average, char separator);

}  // namespace vantrel
