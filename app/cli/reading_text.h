// The texts vantrel-cli prints for readings: one line per reading, as plain text or as one JSON
// object. The values are those the window shows: the logger's readout labels (filtered and
// calibrated, with the unit) and the meter's frequency edit and result label.
//
//   text  2026-12-25T20:40:01.123 logger 10bit V1 = 3,766 В V2 = 1,002 В
//         2026-12-25T20:40:01.123 meter 1000 Hz state 1 result 1 кГц
//   JSON  {"time":"2026-12-25T20:40:01.123","instrument":"logger","mode":"10bit","v1":3.766,
//          "v2":1.002,"v1_text":"V1 = 3,766 В","v2_text":"V2 = 1,002 В"}
//         {"time":"...","instrument":"meter","frequency_Hz":1000,"state":1,"result_text":"1 кГц"}
//
// An input the mode does not measure reads "V2 = NA" in the text and null in JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "controls/services.h"
#include "logger/logger_decode.h"

namespace vantrel::cli {

struct LoggerReading {
    LocalDateTime time;
    LoggerMode mode = LoggerMode::TenBit;
    std::string v1Text;  // the readout labels' texts
    std::string v2Text;
};

struct MeterReading {
    LocalDateTime time;
    std::int32_t hertz = 0;
    bool state = false;
    std::string resultText;  // the result label's text
};

// "8bit", "8bit-peak", "10bit", "10bit-peak-input1", "10bit-peak-input2".
std::string_view ModeName(LoggerMode mode);
// 2026-12-25T20:40:01.123
std::string IsoLocalTime(const LocalDateTime& t);
// The number of a readout text ("V1 = 3,766 В" gives "3.766"), nothing for "V1 = NA".
std::optional<std::string> ReadoutNumber(std::string_view text);
// A JSON string literal of UTF-8 text.
std::string JsonString(std::string_view text);

std::string LoggerReadingLine(const LoggerReading& r, bool json);
std::string MeterReadingLine(const MeterReading& r, bool json);

}  // namespace vantrel::cli
