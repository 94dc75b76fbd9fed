// The averaging filter: each step puts one raw sample per input into the two rings and renews
// both averages as the mean of the first N positions, optionally without the window's smallest
// and largest sample.
#pragma once

#include "logger/logger_state.h"

namespace vantrel {

// The length to use for a FiltrN value: the value itself when it lies within 3..100, otherwise
// (a number the user is still typing) the length in use so far.
int FilterLengthFor(int requested, int current);

// One step with length n = `length` (3..100; anything else is clamped into that range):
// 1. a Logger_FilterIndex at or beyond n starts again at 0;
// 2. Logger_RawSample_CH1/CH2 go to that position of their rings;
// 3. per ring: m = the smallest of positions 0..n-1 and M = the largest of the others, the
//    highest position winning ties for both; the average is the sum of positions 0..n-1 (without
//    m and M when excludeMinMax), added in ascending order with a float rounding after each
//    addition, divided by n (n - 2 without m and M) and rounded to a float;
// 4. the index moves on by one.
void FilterStep(LoggerState& s, int length, bool excludeMinMax);

}  // namespace vantrel
