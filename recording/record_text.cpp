#include "recording/record_text.h"

#include <charconv>

namespace vantrel {

namespace {

// Appends `value` with at least `width` digits, padded with leading zeros. Values the clock
// never gives (negative, or wider than `width`) are written in full rather than cut.
void appendPadded(std::string& out, int value, int width) {
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<int>(end - digits);
    if (value >= 0 && length < width) {
        out.append(static_cast<std::size_t>(width - length), '0');
    }
    out.append(digits, end);
}

void appendDate(std::string& out, const LocalDate& date) {
    appendPadded(out, date.day, 2);
    appendPadded(out, date.month, 2);
    appendPadded(out, date.year, 1);
}

void appendClockTime(std::string& out, const LocalTime& time) {
    appendPadded(out, time.hour, 2);
    appendPadded(out, time.minute, 2);
    appendPadded(out, time.second, 2);
}

}  // namespace

std::string RecordFileName(char prefix, const LocalDate& date, const LocalTime& time, int suffix) {
    std::string name(1, prefix);
    appendDate(name, date);
    appendClockTime(name, time);
    if (suffix >= 2) {
        name += '-';
        AppendDecimal(name, suffix);
    }
    name += ".csv";
    return name;
}

void AppendTimeStamp(std::string& out, const LocalDate& date, const LocalTime& time) {
    appendDate(out, date);
    out += ';';
    appendClockTime(out, time);
    appendPadded(out, time.millisecond, 3);
    out += ';';
}

void AppendDecimal(std::string& out, long long value) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

}  // namespace vantrel
