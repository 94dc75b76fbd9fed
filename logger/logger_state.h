// LoggerState: every value the logger's behaviour shares, held once for the whole run.
// Voltages are volts as 32-bit floats.
#pragma once

#include "link/command_frame.h"

namespace vantrel {

struct LoggerState {
    CommandFrame Logger_MeasureFrame{};
    CommandFrame Logger_ModeFrame{};
    CommandFrame Logger_CalibReadFrame{};
    CommandFrame Logger_CalibWriteFrame{};
};

}  // namespace vantrel
