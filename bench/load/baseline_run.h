// The bare baseline the whole program is measured against: a minimal Qt window holding one
// QCustomPlot chart, set up as the oscilloscope of the main window and of its size, with four
// series of up to 1000 points. One 10 ms timer (a precise one, as the polling timers are) adds
// four points per tick, one to each series, and a series that holds 1000 points is emptied
// first, as the oscilloscope sweeps. The chart is the window's own adapter (qt_chart.h), so
// its replot policy is the same: one coalesced replot per replot delay, however many points.
// It prints one figures line (measured_run.h).
#pragma once

#include "bench/load/measured_run.h"

namespace vantrel::load {

inline constexpr int kBaselineSeries = 4;
inline constexpr int kBaselineSweepPoints = 1000;

// Needs a QApplication. Returns the process's exit code.
int runBaseline(const RunSettings& settings, int periodMs);

}  // namespace vantrel::load
