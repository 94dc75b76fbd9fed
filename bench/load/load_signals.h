// The logger's input signals of the load run, live-like: both inputs move and cross the window's
// default levels, so the alarms work as on a bench. The window's simulated logger and the
// baseline are fed the same ones.
#pragma once

#include "sim/waveform.h"

namespace vantrel::load {

inline sim::Waveform LoadSignal(int input) {
    return input == 1 ? sim::Waveform::sine(3.0, 2.0, 0.5, 0.01)
                      : sim::Waveform::square(2.0, 1.0, 0.2, 0.01);
}

}  // namespace vantrel::load
