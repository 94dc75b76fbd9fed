// Long logger record files for the viewer's tests and its benchmark, with every line as the
// window writes it: the values texts come from the program's own record line code
// (LoggerRecordLine through a RecordSession on a fake clock) for one period of the signal in
// each mode, and each line of the file is the record time stamp of its moment followed by the
// values text of its place in the period (the text does not depend on the time).
//
// The recording: one line every `periodMs` from 5 March 2013 09:00:00.000, in the 10-bit mode
// (S = 24): V1 a sine of 2 V about 3 V over 6000 lines with a little noise, V2 a square wave
// between 1 V and 3 V (200 lines each); the middle line carries a lone spike on V1 (the
// full-scale word, 7.5 V), a silence of `gapMs` follows the first third (no lines), and the
// last sixth is recorded in the 8-bit peak mode (S = 30) unless the plan says otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel::testing {

struct RecordFilePlan {
    std::uint64_t lines = 1'000'000;
    int periodMs = 10;
    std::int64_t gapMs = 60'000;
    char separator = ',';
    bool peakTail = true;  // the last sixth in the 8-bit peak mode (false: one mode throughout)
};

struct MadeRecordFile {
    std::string path;
    std::uint64_t spikeLine = 0;  // 1-based line number of the spike
    std::int64_t spikeStamp = 0;  // its stamp, local calendar ms
    double spikeVolts = 0;        // V1 on that line
};

// Writes the file into `directory` under the session's name of its start,
// v05032013090000.csv (never over an existing file). Throws std::runtime_error when the file
// cannot be made.
MadeRecordFile MakeRecordFile(const std::string& directory, const RecordFilePlan& plan);

}  // namespace vantrel::testing
