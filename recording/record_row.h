// One decoded line of a logger or frequency meter record file, with its values under named
// columns, so that every layout the program writes reads as one table.
//
// The lines (fields separated by ';', ended by CR LF, no header line):
//
//   DDMMYYYY;HHMMSSmmm;S;fields...   logger line with samples; the fields by the mode in S:
//       8-bit, with or without peak  C1*D3;C1*D4;C1;C2*D5;C2*D6;C2   -> v1_a v1_b c1 v2_a v2_b c2
//       10-bit                       C1*U1;C1;C2*U2;C2               -> v1_a c1 v2_a c2
//       10-bit, peak, input 1        C1*U1;C1*U2;C1                  -> v1_a v1_b c1
//       10-bit, peak, input 2        C2*U1;C2*U2;C2                  -> v2_a v2_b c2
//   DDMMYYYY;HHMMSSmmm;              logger line of an answer without samples (no values)
//   DDMMYYYY;HHMMSSmmm;F;B           meter line: F whole hertz, B the state bit 0 or 1
//
// Voltages carry 2 decimals at 8-bit resolution and 3 at 10-bit, coefficients 3, with the
// locale's decimal separator (',' or '.'); a value too large for its digits is written in
// scientific form (1,235E5), not-a-number and the infinities as NAN, INF, -INF.
//
// The "a" and "b" values of an input are the two points the oscilloscope draws per tick for it
// (in plain 8-bit mode the chart draws only "a"; "b" is recorded all the same).
#pragma once

#include <array>
#include <cstdint>

#include "controls/services.h"

namespace vantrel {

// The layout of a line: the logger's five modes, the logger's line without samples, the meter.
enum class RecordLayout : std::uint8_t {
    EightBit,
    EightBitPeak,
    TenBit,
    TenBitPeakInput1,
    TenBitPeakInput2,
    NoSamples,
    Meter,
};
inline constexpr int kRecordLayoutCount = 7;

// The short name of a layout as an export names the mode: "8bit", "8bit_peak", "10bit",
// "10bit_peak_in1", "10bit_peak_in2", "no_samples", "meter".
const char* RecordLayoutName(RecordLayout layout);
// True for the logger's layouts (NoSamples included), false for the meter's.
bool IsLoggerLayout(RecordLayout layout);

// The value columns of the table, in the order an export writes them.
enum class RecordColumn : std::uint8_t {
    V1A,        // input 1, first point of the tick, volts
    V1B,        // input 1, second point, volts
    C1,         // input 1's calibration coefficient
    V2A,        // input 2, first point, volts
    V2B,        // input 2, second point, volts
    C2,         // input 2's calibration coefficient
    Frequency,  // the meter's calibrated frequency, whole hertz
    State,      // the meter's state bit, 0 or 1
};
inline constexpr int kRecordColumnCount = 8;

struct RecordColumnInfo {
    const char* name;  // "v1_a", "v1_b", "c1", "v2_a", "v2_b", "c2", "frequency", "state"
    const char* unit;  // "V" for voltages, "Hz" for the frequency, "" for the others
};
const RecordColumnInfo& RecordColumnInfoOf(RecordColumn column);

// The names these had before the project's names became PascalCase, kept while callers move
// over (the command line's export); new code uses the names above.
inline const char* recordLayoutName(RecordLayout layout) {
    return RecordLayoutName(layout);
}
inline const RecordColumnInfo& recordColumnInfo(RecordColumn column) {
    return RecordColumnInfoOf(column);
}

// Milliseconds from 1 January 1970 00:00:00.000 of the local calendar to `date` `time`, counted
// as if every day had 24 hours (the stamps are local wall-clock time and carry no zone).
std::int64_t LocalMilliseconds(const LocalDate& date, const LocalTime& time);
// The inverse of LocalMilliseconds().
LocalDateTime LocalDateTimeOf(std::int64_t milliseconds);
// True when the day exists in the Gregorian calendar (29 February only in leap years).
bool IsValidDate(const LocalDate& date);

struct RecordRow {
    std::uint64_t lineNumber = 0;  // 1 for the file's first line
    std::uint64_t endOffset = 0;   // byte offset just after the line's line end
    LocalDate date;
    LocalTime time;
    std::int64_t stamp = 0;  // LocalMilliseconds(date, time)
    RecordLayout layout = RecordLayout::NoSamples;
    int status = -1;  // the logger's status byte S 0..255, -1 on meter and sample-less lines
    // Set when this line's stamp is earlier than the stamp of the row delivered before it.
    bool outOfOrder = false;
    std::uint16_t present = 0;  // bit (1 << column) for each column the line holds
    std::array<double, kRecordColumnCount> value{};
    // Digits after the decimal separator in the line's text of each value; -1 for a value in
    // scientific form or NAN/INF. A value printed with this many decimals gives the line's digits.
    std::array<std::int8_t, kRecordColumnCount> decimals{};

    bool has(RecordColumn c) const { return (present >> static_cast<int>(c) & 1U) != 0; }
    double get(RecordColumn c) const { return value[static_cast<std::size_t>(c)]; }
    int decimalsOf(RecordColumn c) const { return decimals[static_cast<std::size_t>(c)]; }
};

}  // namespace vantrel
