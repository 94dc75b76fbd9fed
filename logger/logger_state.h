// LoggerState: every value the logger's behaviour shares, held once for the whole run and never
// reset (not at removal, not at a new attachment). Voltages are volts as 32-bit floats; every
// value stored here is rounded to a float, whatever precision it was computed in.
//
// Invariants:
// - the rings hold exactly kFilterRingSize floats; the filter uses only the first N positions,
//   N = Logger_FilterLength, 3..100;
// - between filter steps Logger_FilterIndex lies in 1..N (0 only before the first step);
// - the alarm flags are set only by the acquisition tick and cleared only by the beep tick.
//
// The logger's record file is its RecordSession (recording/), and the sequence counter shared by
// every logger command belongs to the Link.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/command_frame.h"

namespace vantrel {

inline constexpr int kFilterRingSize = 100;
inline constexpr int kFilterMinLength = 3;
inline constexpr int kFilterStartLength = 10;  // the value of FiltrN at start

struct LoggerState {
    // The measuring exchange: the command-1 request is built here, and every answer the tick
    // reads replaces all 8 bytes, so a request carries the last answer's bytes 2..6.
    CommandFrame Logger_MeasureFrame{};
    // The mode command (2); byte 2 is Logger_ModeByte, bytes 3..6 stay 0.
    CommandFrame Logger_ModeFrame{};
    // Bit 0 input 2 selected, bit 1 8-bit resolution, bit 2 peak detector; bits 3..7 always 0.
    std::uint8_t Logger_ModeByte = 0;
    // Coefficient reads (5): every answer replaces all 8 bytes. Coefficient writes (6): no
    // answer is read into it, bytes 5 and 6 stay 0.
    CommandFrame Logger_CalibReadFrame{};
    CommandFrame Logger_CalibWriteFrame{};

    // Uncalibrated input voltages of the last answer with samples: the filter's input.
    float Logger_RawSample_CH1 = 0.0f;
    float Logger_RawSample_CH2 = 0.0f;

    // The last raw samples, one position per step, used circularly over the first N positions.
    std::array<float, kFilterRingSize> Logger_FilterRing_CH1{};
    std::array<float, kFilterRingSize> Logger_FilterRing_CH2{};
    // The position the next samples go to, the same in both rings.
    std::uint8_t Logger_FilterIndex = 0;
    // The filter length in use: the last value of FiltrN that lay within 3..100. A value typed
    // on the way to another (1 on the way to 15, 1000 on the way to 100) leaves it as it was.
    int Logger_FilterLength = kFilterStartLength;

    // Averaged, uncalibrated voltages after the last filter step.
    float Logger_Average_CH1 = 0.0f;
    float Logger_Average_CH2 = 0.0f;

    // Calibration coefficients in use: 0.0 until the first read, then within 0.75..1.25 or 1.0.
    float Logger_Coefficient_CH1 = 0.0f;
    float Logger_Coefficient_CH2 = 0.0f;

    // First (A) and second (B) calibrated value of each input in the last answer with samples;
    // equal in the modes with one value per input, 0.0 for the input a single-input mode does
    // not measure.
    float Logger_SampleA_CH1 = 0.0f;
    float Logger_SampleB_CH1 = 0.0f;
    float Logger_SampleA_CH2 = 0.0f;
    float Logger_SampleB_CH2 = 0.0f;

    // Alarm levels, also drawn as the level markers.
    float Logger_Level_CH1 = 5.0f;
    float Logger_Level_CH2 = 2.5f;

    // Pending alarms: the input was seen above (below) its level since last served.
    bool Logger_AlarmAbove_CH1 = false;
    bool Logger_AlarmBelow_CH1 = false;
    bool Logger_AlarmAbove_CH2 = false;
    bool Logger_AlarmBelow_CH2 = false;

    // The voltmeter texts the readout display shows.
    std::string Logger_ReadoutText_CH1 = "V1 = 0.000 В";
    std::string Logger_ReadoutText_CH2 = "V2 = 0.000 В";
};

}  // namespace vantrel
