/*
 * Forms the three text lines of the cursor readout from a point's index, the polling period and
 * the trace values, if there are any.
 */
#include "logger/oscilloscope_cursor.h"

#include <cstdint>

#include "numbers/format_fixed.h"
#include "numbers/time_offset.h"
#include "texts/ui_text.h"

namespace vantrel {

namespace {

std::string valueLine(const char* prefix, std::optional<double> volts, char separator) {
    std::string line = prefix;
    line += volts ? ShownText("Logger", "%1 В").arg(FormatFixed(*volts, 5, 3, separator)).str()
                  : std::string("—");
    return line;
}

}  // namespace

std::vector<std::string> OscilloscopeCursorLines(int x, int periodMs, std::optional<double> v1,
                                                 std::optional<double> v2, char separator) {
    // Integer division gives both points of an answer the same time: at 150 ms, x = 6 and x = 7
    // both yield 450. Widening before the multiplication keeps long periods from overflowing an
    // int.
    const std::int64_t ms = static_cast<std::int64_t>(x / 2) * periodMs;
    return {"t = " + TimeOffsetText(ms, separator), valueLine("V1 = ", v1, separator),
            valueLine("V2 = ", v2, separator)};
}

}  // namespace vantrel
