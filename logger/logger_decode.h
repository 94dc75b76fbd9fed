// Decoding of the logger's measurement answer: the status byte and the four data bytes.
//
//   answer byte 2  status S: bit 0 input 2 selected, bit 1 8-bit resolution, bit 2 peak
//                  detector, bits 3 and 4 both set: the answer carries samples; bits 5..7 unused
//   answer bytes 3..6  8-bit: four unsigned bytes D3, D4, D5, D6
//                      10-bit: two signed 16-bit little-endian words, W1 = bytes 3 (low), 4
//                      (high) and W2 = bytes 5 (low), 6 (high)
//
// Volts = byte * 7.5315 / 256 or word * 7.5315 / 1024, formed in double and rounded to float.
#pragma once

#include <cstdint>

#include "link/command_frame.h"

namespace vantrel {

// The full-scale factor in volts and the two divisors.
inline constexpr double kLoggerFullScale = 7.5315;
inline constexpr double kLogger8BitDivisor = 256.0;
inline constexpr double kLogger10BitDivisor = 1024.0;

// Status bits.
namespace logger_status {
inline constexpr std::uint8_t Input2 = 0x01;
inline constexpr std::uint8_t EightBit = 0x02;
inline constexpr std::uint8_t Peak = 0x04;
inline constexpr std::uint8_t Samples = 0x18;  // both bits must be set
}  // namespace logger_status

// The five acquisition modes an answer can report, from bits 1, 2 and 0 of S.
enum class LoggerMode {
    EightBit,          // bit 1 set, bit 2 clear (bit 0 not used)
    EightBitPeak,      // bits 1 and 2 set (bit 0 not used)
    TenBit,            // bits 1 and 2 clear (bit 0 not used)
    TenBitPeakInput1,  // bit 1 clear, bit 2 set, bit 0 clear: input 1 measured alone
    TenBitPeakInput2,  // bit 1 clear, bit 2 set, bit 0 set: input 2 measured alone
};

LoggerMode LoggerModeOf(std::uint8_t status);
bool IsEightBit(LoggerMode mode);

// True when bits 3 and 4 of S are both set.
bool CarriesSamples(std::uint8_t status);

// The data values of an answer in volts, uncalibrated. Both readings are always filled in;
// which of them the mode uses is up to the caller.
struct LoggerDataValues {
    float D3 = 0.0f, D4 = 0.0f, D5 = 0.0f, D6 = 0.0f;  // the four bytes as 8-bit values
    float U1 = 0.0f, U2 = 0.0f;                        // the two words as 10-bit values
};

// From the four data bytes (answer bytes 3, 4, 5, 6 in that order); the values do not depend
// on S.
LoggerDataValues DecodeLoggerData(std::uint8_t b3, std::uint8_t b4, std::uint8_t b5,
                                  std::uint8_t b6);
// The same from a whole answer (bytes 3..6).
LoggerDataValues DecodeLoggerData(const CommandFrame& answer);

}  // namespace vantrel
