// The plain baseline the whole program is measured against (plain_chart.h): the chart fed the
// load run's signals (load_signals.h), read at the logger's 10-bit resolution with the simulated
// logger's kind of noise, one answer every polling period (a precise timer, as the polling
// timers are), and QCustomPlot's replot() every kPlainReplotMs. It prints one figures line
// (measured_run.h).
#pragma once

#include "bench/load/measured_run.h"

namespace vantrel::load {

inline constexpr int kPlainReplotMs = 40;

// Needs a QApplication. Returns the process's exit code.
int RunBaseline(const RunSettings& settings, int periodMs);

}  // namespace vantrel::load
