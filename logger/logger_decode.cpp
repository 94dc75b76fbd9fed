/*
 * Turns a measurement answer's status byte into a mode and its four data bytes into voltages. The
 * mode functions look only at the status byte and the voltage functions only at the data bytes, so
 * the same four bytes are decoded both singly and as two words, and the caller must pick the
 * reading that fits the mode. Nothing is kept between calls.
 */
#include "logger/logger_decode.h"

namespace vantrel {

namespace {

float eightBitVolts(std::uint8_t value) {
    return static_cast<float>(value * kLoggerFullScale / kLogger8BitDivisor);
}

float tenBitVolts(std::uint8_t low, std::uint8_t high) {
    // The word is two's complement; build it in an int so no conversion depends on the platform.
    int word = low | (high << 8);
    // A word with the top bit set is negative: bytes 0xFF, 0xFF give 65535, less 65536 is -1, or
    // about -0.00735 V.
    if (word >= 0x8000) {
        word -= 0x10000;
    }
    return static_cast<float>(word * kLoggerFullScale / kLogger10BitDivisor);
}

}  // namespace

LoggerMode LoggerModeOf(std::uint8_t status) {
    const bool eightBit = (status & logger_status::EightBit) != 0;
    const bool peak = (status & logger_status::Peak) != 0;
    if (eightBit) {
        return peak ? LoggerMode::EightBitPeak : LoggerMode::EightBit;
    }
    if (!peak) {
        return LoggerMode::TenBit;
    }
    return (status & logger_status::Input2) != 0 ? LoggerMode::TenBitPeakInput2
                                                 : LoggerMode::TenBitPeakInput1;
}

bool IsEightBit(LoggerMode mode) {
    return mode == LoggerMode::EightBit || mode == LoggerMode::EightBitPeak;
}

bool CarriesSamples(std::uint8_t status) {
    return (status & logger_status::Samples) == logger_status::Samples;
}

LoggerDataValues DecodeLoggerData(std::uint8_t b3, std::uint8_t b4, std::uint8_t b5,
                                  std::uint8_t b6) {
    LoggerDataValues v;
    v.D3 = eightBitVolts(b3);
    v.D4 = eightBitVolts(b4);
    v.D5 = eightBitVolts(b5);
    v.D6 = eightBitVolts(b6);
    v.U1 = tenBitVolts(b3, b4);
    v.U2 = tenBitVolts(b5, b6);
    return v;
}

LoggerDataValues DecodeLoggerData(const CommandFrame& answer) {
    return DecodeLoggerData(answer[3], answer[4], answer[5], answer[6]);
}

}  // namespace vantrel
