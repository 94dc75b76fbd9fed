// The general number format of the frequency result: fixed or scientific, whichever is shorter
// for the value's magnitude, with a limited number of significant digits.
#pragma once

#include <string>

namespace vantrel {

// x rounded to `significant` digits (halves away from zero, from the exact binary value) with
// trailing zeros dropped, written as
// - fixed notation when 0.0001 <= |x| < 10^significant after rounding: "-" for a negative
//   value, the integer part ("0" when below 1), and only when digits remain the separator and
//   the fraction ("12,35", "0,9", "900", "0,0001234");
// - scientific notation otherwise: "-", the first digit, the separator and the other digits
//   when there are any, "E", "-" for a negative exponent, and the exponent padded with zeros to
//   at least `exponentDigits` digits ("-1,9E004", "5E-005", "1,235E010").
// Zero is "0" (also -0.0); not-a-number is "NAN", infinities "INF" and "-INF".
std::string FormatGeneral(double x, int significant, int exponentDigits, char separator);

}  // namespace vantrel
