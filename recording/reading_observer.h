// The seam beside the record files: every reading a polling tick accepts (the readings that make
// record lines, whether a session is open or not) is told to an observer, with the same clock
// reading as its line's time stamp and the same values the line carries, as numbers with the
// precision the line writes them in. Other faces (the broker publisher) listen here; the record
// lines are not changed by it.
//
// Threads: called on the user-interface thread, inside the tick; an observer must return at once
// (hand the reading on, never wait for I/O).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "controls/services.h"

namespace vantrel {

enum class ReadingSource { Logger, Meter };

// One value of a reading, as the record line writes it: FormatFixed(value, precision, decimals)
// (numbers/format_fixed.h); decimals 0 with precision 0 for whole numbers.
struct ReadingValue {
    std::string_view name;  // "v1", "k1", "frequency", ...
    std::string_view unit;  // "V", "Hz", empty for a plain number
    double value = 0.0;
    int precision = 0;
    int decimals = 0;
};

struct Reading {
    static constexpr std::size_t kMaxValues = 6;

    ReadingSource source = ReadingSource::Logger;
    LocalDateTime at;       // the line's time stamp
    std::string_view mode;  // "10bit", "frequency", ...; empty for an answer without samples
    int status = -1;        // the logger's status byte; -1 where there is none
    std::array<ReadingValue, kMaxValues> values{};
    std::size_t count = 0;  // values in use
};

class ReadingObserver {
  public:
    virtual ~ReadingObserver() = default;
    virtual void reading(const Reading& reading) = 0;
};

}  // namespace vantrel
