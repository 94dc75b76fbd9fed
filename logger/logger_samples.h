// From an accepted answer with samples to the logger's sample fields, by the answer's mode
// (C1, C2 = the coefficients in use; every mean and product is rounded to a float):
//
//   mode                 raw CH1         raw CH2         A1, B1          A2, B2
//   8-bit                D3              D5              C1*D3, C1*D3    C2*D5, C2*D5
//   8-bit, peak          (D3 + D4) / 2   (D5 + D6) / 2   C1*D3, C1*D4    C2*D5, C2*D6
//   10-bit               U1              U2              C1*U1, C1*U1    C2*U2, C2*U2
//   10-bit, peak, in 1   (U1 + U2) / 2   0               C1*U1, C1*U2    0, 0
//   10-bit, peak, in 2   0               (U1 + U2) / 2   0, 0            C2*U1, C2*U2
//
// and the voltmeter texts of the averages in that mode.
#pragma once

#include <string>

#include "logger/logger_decode.h"
#include "logger/logger_state.h"

namespace vantrel {

// Stores the raw samples first, then the four calibrated values.
void StoreSamples(LoggerState& s, LoggerMode mode, const LoggerDataValues& v);

// Logger_ReadoutText_CH1/CH2 from the averages times the coefficients: "V1 = 3,77 В" (two
// decimals) at 8-bit resolution, "V1 = 3,766 В" (three) at 10-bit, "V1 = NA" for the input a
// single-input mode does not measure.
void RenewReadoutTexts(LoggerState& s, LoggerMode mode, char separator);

// Whether the mode measures the input (1 or 2): false only for the other input of the
// single-input peak modes at 10-bit resolution.
bool MeasuresInput(LoggerMode mode, int input);

}  // namespace vantrel
