// Decoding of one record line: the stamp, the layout told from the status byte and the field
// count, and the values in the forms the program writes them.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "recording/record_reader.h"
#include "recording/record_row.h"

namespace vantrel {

namespace {

using C = RecordColumn;

// The logger's status bits and the layout each mode writes, as data.
constexpr unsigned kStatusInput2 = 0x01;
constexpr unsigned kStatusEightBit = 0x02;
constexpr unsigned kStatusPeak = 0x04;
constexpr unsigned kStatusSamples = 0x18;  // both bits: the answer carries samples

// How the fields after the status byte map to columns, in file order. Layouts with fewer than six
// fields leave the tail of `columns` zeroed; readers must stop at fieldCount.
struct LoggerLayout {
    RecordLayout layout;
    int voltDecimals;  // decimals of a voltage field
    int fieldCount;    // fields after S
    std::array<RecordColumn, 6> columns;
};

// LayoutOfStatus() picks entries by position, so the order here and the indexes there must change
// together.
constexpr std::array<LoggerLayout, 5> kLoggerLayouts{{
    {RecordLayout::EightBit, 2, 6, {C::V1A, C::V1B, C::C1, C::V2A, C::V2B, C::C2}},
    {RecordLayout::EightBitPeak, 2, 6, {C::V1A, C::V1B, C::C1, C::V2A, C::V2B, C::C2}},
    {RecordLayout::TenBit, 3, 4, {C::V1A, C::C1, C::V2A, C::C2}},
    {RecordLayout::TenBitPeakInput1, 3, 3, {C::V1A, C::V1B, C::C1}},
    {RecordLayout::TenBitPeakInput2, 3, 3, {C::V2A, C::V2B, C::C2}},
}};
constexpr int kCoefficientDecimals = 3;

// The eight-bit bit is tested first and makes the input bit irrelevant. Status 24 (0x18) has
// neither eight-bit nor peak and gives TenBit; 28 (0x1C) adds peak and gives TenBitPeakInput1; 29
// (0x1D) also has the input bit and gives TenBitPeakInput2.
const LoggerLayout& LayoutOfStatus(unsigned status) {
    if ((status & kStatusEightBit) != 0) {
        return kLoggerLayouts[(status & kStatusPeak) != 0 ? 1 : 0];
    }
    if ((status & kStatusPeak) == 0) {
        return kLoggerLayouts[2];
    }
    return kLoggerLayouts[(status & kStatusInput2) != 0 ? 4 : 3];
}

// Coefficients have the same number of decimals in every logger layout, while voltages follow the
// layout's voltDecimals.
bool IsCoefficient(RecordColumn c) {
    return c == C::C1 || c == C::C2;
}

// Indexed by the enumerator's value, so the order must follow RecordLayout.
constexpr std::array<const char*, kRecordLayoutCount> kLayoutNames{
    "8bit", "8bit_peak", "10bit", "10bit_peak_in1", "10bit_peak_in2", "no_samples", "meter"};

// Indexed by the enumerator's value, so the order must follow RecordColumn. An empty unit stands
// for a plain number.
constexpr std::array<RecordColumnInfo, kRecordColumnCount> kColumns{{
    {"v1_a", "V"},
    {"v1_b", "V"},
    {"c1", ""},
    {"v2_a", "V"},
    {"v2_b", "V"},
    {"c2", ""},
    {"frequency", "Hz"},
    {"state", ""},
}};

// An empty field is not a number, so a missing value is refused rather than read as 0.
bool AllDigits(std::string_view s) {
    if (s.empty()) {
        return false;
    }
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Expects digits only and few enough for an int; the callers check both first and pass at most
// four.
int DigitsValue(std::string_view s) {
    int v = 0;
    for (const char c : s) {
        v = v * 10 + (c - '0');
    }
    return v;
}

// 10^22 is the largest power of ten a double holds exactly, which is why the table ends there.
constexpr std::array<double, 23> kPowersOfTen{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// OtherSeparator is kept apart from Bad so that the caller can report a mixed file differently
// from a malformed value.
enum class NumberResult { Ok, Bad, OtherSeparator };

// A value as FormatFixed writes it: [-]digits[<sep>digits] or [-]digits[<sep>digits]E[+|-]digits,
// or NAN, INF, -INF. `decimals` gets the digits after the separator, -1 for the other forms.
NumberResult ParseValue(std::string_view s, char& separator, double& value, int& decimals) {
    // The words carry no precision, so -1 exempts them from the caller's check of the decimals.
    if (s == "NAN") {
        value = std::numeric_limits<double>::quiet_NaN();
        decimals = -1;
        return NumberResult::Ok;
    }
    if (s == "INF" || s == "-INF") {
        value = s[0] == '-' ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        decimals = -1;
        return NumberResult::Ok;
    }
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    i += negative ? 1 : 0;
    // May wrap on a very long number, which is defined for an unsigned type; the result is used
    // only when at most 15 digits were read.
    std::uint64_t mantissa = 0;
    int digits = 0;
    const std::size_t intStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        mantissa = mantissa * 10 + static_cast<unsigned>(s[i] - '0');
        ++digits;
        ++i;
    }
    // At least one digit must stand before the separator: \",5\" and a lone \"-\" are refused.
    if (i == intStart) {
        return NumberResult::Bad;
    }
    int fraction = 0;
    bool haveSeparator = false;
    if (i < s.size() && (s[i] == ',' || s[i] == '.')) {
        // Zero means that no separator has been met yet; the first one seen settles it for the
        // values that follow.
        if (separator == 0) {
            separator = s[i];
        } else if (s[i] != separator) {
            return NumberResult::OtherSeparator;
        }
        haveSeparator = true;
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            mantissa = mantissa * 10 + static_cast<unsigned>(s[i] - '0');
            ++digits;
            ++fraction;
            ++i;
        }
        // A separator needs a digit after it, so \"3,\" is refused.
        if (fraction == 0) {
            return NumberResult::Bad;
        }
    }
    int exponent = 0;
    bool scientific = false;
    if (i < s.size() && s[i] == 'E') {
        scientific = true;
        ++i;
        const bool expNegative = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        const std::string_view e = s.substr(i);
        // The limit of four digits keeps DigitsValue() within an int; an E with no digits after it
        // fails AllDigits().
        if (!AllDigits(e) || e.size() > 4) {
            return NumberResult::Bad;
        }
        exponent = DigitsValue(e) * (expNegative ? -1 : 1);
        i = s.size();
    }
    // Anything left over, such as a space or a second separator, makes the whole field bad.
    if (i != s.size()) {
        return NumberResult::Bad;
    }
    // The mantissa was read as if there were no separator. \"3,766\" gives 3766 with scale -3, so
    // 3766 / 1000; \"1,5E+03\" gives 15 with scale 3 - 1 = 2, so 15 * 100 = 1500.
    const int scale = exponent - fraction;
    // Fifteen digits stay below 2^53, so the mantissa converts to double without rounding.
    if (digits <= 15 && scale >= -22 && scale <= 22) {
        // Both operands exact, so the one rounding gives the nearest double.
        const auto m = static_cast<double>(mantissa);
        value = scale < 0 ? m / kPowersOfTen[static_cast<std::size_t>(-scale)]
                          : m * kPowersOfTen[static_cast<std::size_t>(scale)];
    } else {
        // Longer numbers and larger scales go through from_chars, which knows only '.' as the
        // separator whatever the locale, so a copy is adapted for it.
        std::string copy(s);
        if (haveSeparator) {
            copy[copy.find(separator)] = '.';
        }
        std::replace(copy.begin(), copy.end(), 'E', 'e');
        // The minus sign is skipped because the sign is applied once for both paths below.
        const char* first = copy.data() + (negative ? 1 : 0);
        const auto [end, error] = std::from_chars(first, copy.data() + copy.size(), value);
        if (error != std::errc() && error != std::errc::result_out_of_range) {
            return NumberResult::Bad;
        }
        (void)end;
    }
    // Negating the finished value keeps the sign of zero: \"-0,000\" becomes -0.0.
    value = negative ? -value : value;
    decimals = scientific ? -1 : fraction;
    return NumberResult::Ok;
}

// Cuts the text to 40 characters and replaces whatever is not printable ASCII, so a detail stays
// short and on one line even for binary input.
void Shorten(std::string_view text, std::string& out) {
    out.clear();
    for (const char c : text.substr(0, 40)) {
        out += (c >= 0x20 && c <= 0x7E) ? c : '?';
    }
}

// Always returns false, so a refusal is a single return statement. The line number is not touched;
// RecordReader sets it before decoding.
bool Fail(RecordProblem& problem, RecordProblemKind kind, std::string_view detail) {
    problem.kind = kind;
    Shorten(detail, problem.detail);
    return false;
}

}  // namespace

const char* RecordLayoutName(RecordLayout layout) {
    return kLayoutNames[static_cast<std::size_t>(layout)];
}

// NoSamples counts as a logger layout too, although such a line has no status byte.
bool IsLoggerLayout(RecordLayout layout) {
    return layout != RecordLayout::Meter;
}

const RecordColumnInfo& RecordColumnInfoOf(RecordColumn column) {
    return kColumns[static_cast<std::size_t>(column)];
}

namespace {

// Days from 1 January 1970 to the date, proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the end of the year; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years too, so the year within the era stays in 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // (153 * n + 2) / 5 is the number of days before the n-th month after March: n = 1 (April)
    // gives 31, n = 2 (May) gives 61.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1 January 1970 the year is 1969, so the era is 4
    // and doe is 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

}  // namespace

bool IsValidDate(const LocalDate& date) {
    // The month is checked before it serves as an index into kDays.
    if (date.month < 1 || date.month > 12 || date.day < 1) {
        return false;
    }
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year and 1900 is not.
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    const int days = date.month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(date.month - 1)];
    return date.day <= days;
}

std::int64_t LocalMilliseconds(const LocalDate& date, const LocalTime& time) {
    const std::int64_t days = DaysFromCivil(date.year, static_cast<unsigned>(date.month),
                                            static_cast<unsigned>(date.day));
    return days * kMillisecondsPerDay +
           ((time.hour * 60 + time.minute) * 60 + time.second) * 1000LL + time.millisecond;
}

LocalDateTime LocalDateTimeOf(std::int64_t milliseconds) {
    // Division truncates toward zero, so a stamp before 1970 needs correcting: -1 gives day 0 and
    // rest -1, which become day -1 and 86399999, the last millisecond of 31 December 1969.
    std::int64_t days = milliseconds / kMillisecondsPerDay;
    std::int64_t rest = milliseconds % kMillisecondsPerDay;
    if (rest < 0) {
        rest += kMillisecondsPerDay;
        --days;
    }
    // The inverse of daysFromCivil.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999, which gives year 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year counted from March, so they belong to the next calendar
    // year.
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
    LocalDateTime out;
    out.date = {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
    const auto ms = static_cast<int>(rest);
    out.time = {ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000};
    return out;
}

namespace {

// On failure `problem` holds the reason, `separator` is unchanged and `row` may be partly
// overwritten, so a refused row must not be used.
bool DecodeFields(std::string_view line, char& separator, RecordRow& row, RecordProblem& problem) {
    // Split at each ';'; every field's own parse refuses any character it does not expect.
    constexpr std::size_t kMaxFields = 9;
    std::array<std::string_view, kMaxFields> f;
    std::size_t count = 0;
    std::size_t start = 0;
    const char* chars = line.data();
    const std::size_t size = line.size();
    std::size_t from = 0;
    // For \"05032013;090703045;\" the scan can start at character 19. A ';' inside the date or
    // time field is still refused by the digit check.
    if (size >= 19 && chars[8] == ';' && chars[18] == ';') {
        // The stamp of a four-digit year, as nearly every line has it: its fields stand at
        // fixed places (their digits are checked below).
        f[0] = std::string_view(chars, 8);
        f[1] = std::string_view(chars + 9, 9);
        count = 2;
        start = from = 19;
    }
    for (std::size_t i = from; i < size; ++i) {
        const char c = chars[i];
        if (c == ';') {
            // Eight fields are stored and the text after this ';' would make a ninth and a tenth,
            // one more than the array holds.
            if (count == kMaxFields - 1) {
                return Fail(problem, RecordProblemKind::NotRecordLine, line);
            }
            f[count++] = std::string_view(chars + start, i - start);
            start = i + 1;
        }
    }
    // The text after the last ';' is a field even when empty, so \"date;time;\" counts as three.
    f[count++] = std::string_view(chars + start, size - start);
    // Shapes: date;time; (3 fields, the last empty), the meter's 4, the logger's 6, 7 or 9.
    if (count < 3 || count == 5 || count == 8 || (count == 3 && !f[2].empty())) {
        return Fail(problem, RecordProblemKind::NotRecordLine, line);
    }
    const std::string_view date = f[0];
    const std::string_view time = f[1];
    if (date.size() < 5 || date.size() > 8 || !AllDigits(date) || time.size() != 9 ||
        !AllDigits(time)) {
        return Fail(problem, RecordProblemKind::NotRecordLine, line);
    }
    // Day and month take two digits each and the year takes the rest: \"05032013\" is 5 March
    // 2013.
    row.date = {DigitsValue(date.substr(4)), DigitsValue(date.substr(2, 2)),
                DigitsValue(date.substr(0, 2))};
    row.time = {DigitsValue(time.substr(0, 2)), DigitsValue(time.substr(2, 2)),
                DigitsValue(time.substr(4, 2)), DigitsValue(time.substr(6, 3))};
    // Lines come many to a day: the day's start is worked out once per day met.
    thread_local LocalDate cachedDate{0, 0, 0};
    // One cache per thread, so decoders on different threads do not share state.
    thread_local std::int64_t cachedDay = 0;
    const bool sameDay = row.date.year == cachedDate.year && row.date.month == cachedDate.month &&
                         row.date.day == cachedDate.day;
    if ((!sameDay && !IsValidDate(row.date)) || row.time.hour > 23 || row.time.minute > 59 ||
        row.time.second > 59) {
        return Fail(problem, RecordProblemKind::BadDate, line.substr(0, date.size() + 10));
    }
    // Reached only after IsValidDate() accepted the new date, so a refused date never replaces the
    // cached one.
    if (!sameDay) {
        cachedDate = row.date;
        cachedDay = LocalMilliseconds(row.date, {});
    }
    row.stamp = cachedDay +
                ((row.time.hour * 60 + row.time.minute) * 60 + row.time.second) * 1000LL +
                row.time.millisecond;
    // The row is reused from line to line. Clearing the presence bits is what makes the previous
    // line's values invalid.
    row.present = 0;
    row.status = -1;

    if (count == 3) {
        row.layout = RecordLayout::NoSamples;
        return true;
    }
    // Value, decimals and presence bit are written together; a column whose bit is clear may still
    // hold an old value.
    const auto set = [&](RecordColumn c, double v, int decimals) {
        const auto i = static_cast<std::size_t>(c);
        row.value[i] = v;
        row.decimals[i] = static_cast<std::int8_t>(decimals);
        row.present = static_cast<std::uint16_t>(row.present | (1U << i));
    };
    if (count == 4) {
        const std::string_view frequency = f[2];
        const std::string_view digits =
            !frequency.empty() && frequency[0] == '-' ? frequency.substr(1) : frequency;
        if (!AllDigits(digits) || digits.size() > 10 || (f[3] != "0" && f[3] != "1")) {
            return Fail(problem, RecordProblemKind::BadNumber, f[2]);
        }
        double hz = 0;
        int decimals = 0;
        // A throwaway separator: the frequency is a whole number and must not settle the separator
        // of the file.
        char none = 0;
        ParseValue(frequency, none, hz, decimals);
        // Ten digits can exceed a signed 32-bit integer, whose range is the limit here; a double
        // holds such numbers exactly.
        if (hz < -2147483648.0 || hz > 2147483647.0) {
            return Fail(problem, RecordProblemKind::BadNumber, f[2]);
        }
        row.layout = RecordLayout::Meter;
        set(C::Frequency, hz, 0);
        set(C::State, f[3][0] == '1' ? 1.0 : 0.0, 0);
        return true;
    }
    const std::string_view statusText = f[2];
    // The length is checked before the conversion, and the value must fit one byte.
    if (!AllDigits(statusText) || statusText.size() > 3 || DigitsValue(statusText) > 255) {
        return Fail(problem, RecordProblemKind::NotRecordLine, statusText);
    }
    const auto status = static_cast<unsigned>(DigitsValue(statusText));
    const LoggerLayout& layout = LayoutOfStatus(status);
    // Date, time and status are the three fields taken off the count. Status 24 selects TenBit
    // with four values, so the line must have seven fields.
    if ((status & kStatusSamples) != kStatusSamples ||
        layout.fieldCount != static_cast<int>(count) - 3) {
        return Fail(problem, RecordProblemKind::NotRecordLine, line);
    }
    // Works on a copy, so a line refused halfway does not settle the separator for the lines after
    // it.
    char lineSeparator = separator;
    for (int k = 0; k < layout.fieldCount; ++k) {
        const RecordColumn column = layout.columns[static_cast<std::size_t>(k)];
        const std::string_view text = f[static_cast<std::size_t>(k) + 3];
        double v = 0;
        int decimals = 0;
        const NumberResult result = ParseValue(text, lineSeparator, v, decimals);
        if (result == NumberResult::OtherSeparator) {
            return Fail(problem, RecordProblemKind::MixedSeparators, text);
        }
        const int expected = IsCoefficient(column) ? kCoefficientDecimals : layout.voltDecimals;
        // The decimals must match the layout exactly: \"3,77\" is refused as a ten-bit voltage,
        // which has three. Values with -1 pass in either form.
        if (result == NumberResult::Bad || (decimals != -1 && decimals != expected)) {
            return Fail(problem, RecordProblemKind::BadNumber, text);
        }
        set(column, v, decimals);
    }
    separator = lineSeparator;
    row.layout = layout.layout;
    row.status = static_cast<int>(status);
    return true;
}

}  // namespace

// `line` comes without its line end; a CR left in it would be refused.
bool DecodeRecordLine(std::string_view line, char& separator, RecordRow& row,
                      RecordProblem& problem) {
    if (DecodeFields(line, separator, row, problem)) {
        return true;
    }
    // A line refused for any reason is told as binary when it holds bytes no text line has.
    if (std::any_of(line.begin(), line.end(), [](char c) { return c < 0x20 || c > 0x7E; })) {
        Fail(problem, RecordProblemKind::NotText, line);
    }
    return false;
}

}  // namespace vantrel
