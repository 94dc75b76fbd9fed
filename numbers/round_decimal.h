// Rounding a binary floating-point value to a number of significant decimal digits, from its
// exact decimal expansion.
#pragma once

#include <string>

namespace vantrel {

// A finite non-zero value rounded to n significant digits: value = 0.d1d2..dn x 10^exponent.
struct RoundedDecimal {
    bool negative = false;
    std::string digits;  // exactly n digits, the first of them non-zero
    int exponent = 0;
};

// Rounds x (finite, non-zero) to n >= 1 significant digits. The digits are those of x's exact
// decimal expansion (every double has a finite one); the rounding looks at digit n + 1 only and
// rounds halves away from zero, so 4.125 (exact in binary) gives 4.13 at n = 3 and
// 2.675 (held as 2.67499999...) gives 2.67.
//
// For up to 17 digits of a value from about 10^(n - 22) to 10^38 (the frequency lists and the
// meter's readouts among them) the first n + 1 digits come from one 128-bit product or quotient
// of the value's mantissa; any other value has its whole expansion written out, as
// RoundSignificantByExpansion does.
RoundedDecimal RoundSignificant(double x, int n);

// The same rounding, always from every digit of the exact expansion: the reference the integer
// way is held to, and the way of the values it cannot take.
RoundedDecimal RoundSignificantByExpansion(double x, int n);

}  // namespace vantrel
