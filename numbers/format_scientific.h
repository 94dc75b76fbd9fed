// Scientific notation with a fixed number of significant digits, as the generator's frequency
// lists show their entries.
#pragma once

#include <string>

namespace vantrel {

// x (finite, non-zero) rounded to `significant` digits (halves away from zero, from the exact
// binary value) and written as one digit, the separator, exactly significant - 1 more digits
// (zeros kept), "E", the exponent's sign ("+" for zero and above) and its digits without
// leading zeros: 8250000 at 3 digits is "8,25E+6", 31.4712 is "3,15E+1", 0.5 is "5,00E-1".
// With significant = 1 no separator is written. Zero is "0,00E+0"; not-a-number and the
// infinities are "NAN", "INF", "-INF".
std::string FormatScientific(double x, int significant, char separator);

}  // namespace vantrel
