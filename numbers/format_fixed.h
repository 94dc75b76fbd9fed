// Fixed-point texts of voltages and coefficients.
#pragma once

#include <string>

namespace vantrel {

// The text of x with exactly D digits after the decimal separator and at most P significant
// digits:
// - x is rounded once, to the nearest with halves away from zero, from its exact binary value
//   (so 2.675, held as 2.67499999..., gives 2.67 at D = 2), at whichever position keeps fewer
//   digits: the D-th decimal or the P-th significant digit. Digits below it are written as 0.
//   (123.4567, 5, 3) gives 123.460; (3.76575, 4, 2) gives 3.77.
// - "-" precedes a value that is still non-zero after rounding; a value that rounds to zero is
//   written without a sign.
// - When the integer part would need more than P digits the value is written in scientific
//   notation instead, with its P significant digits less trailing zeros: 123456 at P = 4 gives
//   1.235E5, 1e-3 never does (only large values switch).
// - Not-a-number gives "NAN", infinities "INF" and "-INF".
// P below 1 counts as 1, D below 0 as 0. D = 0 writes no separator.
std::string FormatFixed(double x, int P, int D, char separator);

}  // namespace vantrel
