// The caption of the result label: the result frequency scaled to a unit, in the general format
// with 4 significant digits and at least 3 exponent digits, then the unit.
//   R below 900 (negative results included)  R            " Гц"
//   900 up to below 900 000                  R x 0.001    " кГц"
//   900 000 and above                        R x 0.000001 " МГц"
// With a comma: 1000 gives "1 кГц", 899.99 "900 Гц", 900 "0,9 кГц", -19000 "-1,9E004 Гц".
#pragma once

#include <string>

namespace vantrel {

std::string ResultLabelText(float result, char separator);

}  // namespace vantrel
