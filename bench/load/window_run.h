// The run of the whole program: the real window (TOstrel) on the simulated bench with a real-time
// clock, set up through its controls as a user would: both polling periods at 10 ms, both
// recordings started, then the instruments plugged in. It writes its record files into a fresh
// temporary directory and prints one figures line (measured_run.h) with, beside the run's
// figures, the accepted answers of each instrument counted at the device and the lines each
// record file holds.
#pragma once

#include "bench/load/measured_run.h"

namespace vantrel::load {

inline constexpr int kPollingPeriodMs = 10;

// Needs a VantrelApplication. keepFiles: leave the record files (their directory is named on
// standard error). Returns the process's exit code: 0, or 2 when the run could not be set up.
int RunWindow(const RunSettings& settings, bool keepFiles);

}  // namespace vantrel::load
