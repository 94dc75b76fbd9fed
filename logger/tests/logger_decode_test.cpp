/*
 * Checks how a measurement answer is turned into a mode and into voltages. The status byte selects
 * the mode and tells whether samples are present; the data bytes are then read either as single
 * bytes or as pairs forming words. Both readings scale to a 7.5315 V range, over 256 or 1024
 * steps.
 */
#include "logger/logger_decode.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vantrel {
namespace {

TEST(LoggerDecode, ModeComesFromBitsOneTwoAndZero) {
    struct Case {
        std::uint8_t status;
        LoggerMode mode;
        bool samples;
    };
    // Bit 1 set means 8-bit, bit 2 peak; bit 0 matters only in 10-bit peak mode, where 28 is input
    // 1 and 29 is input 2. Samples need bits 3 and 4 together: 0x0A and 0x12 have just one of
    // them.
    const Case cases[] = {
        {26, LoggerMode::EightBit, true},
        {27, LoggerMode::EightBit, true},
        {30, LoggerMode::EightBitPeak, true},
        {31, LoggerMode::EightBitPeak, true},
        {24, LoggerMode::TenBit, true},
        {25, LoggerMode::TenBit, true},
        {28, LoggerMode::TenBitPeakInput1, true},
        {29, LoggerMode::TenBitPeakInput2, true},
        {2, LoggerMode::EightBit, false},
        {0x0A, LoggerMode::EightBit, false},
        {0x12, LoggerMode::EightBit, false},
        {0xFF, LoggerMode::EightBitPeak, true},
        {0xE5, LoggerMode::TenBitPeakInput2, false},
        {0xF8, LoggerMode::TenBit, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoggerModeOf(c.status), c.mode) << int{c.status};
        EXPECT_EQ(CarriesSamples(c.status), c.samples) << int{c.status};
    }
}

TEST(LoggerDecode, BytesAreEightBitVolts) {
    const LoggerDataValues v = DecodeLoggerData(CommandFrame{1, 0, 26, 128, 64, 255, 0, 0});
    EXPECT_EQ(v.D3, 3.76575f);
    EXPECT_EQ(v.D4, 1.8828750f);
    EXPECT_EQ(v.D5, static_cast<float>(255 * 7.5315 / 256));
    EXPECT_FLOAT_EQ(v.D5, 7.50208f);
    EXPECT_EQ(v.D6, 0.0f);
}

TEST(LoggerDecode, WordsAreSignedTenBitVolts) {
    struct Case {
        std::uint8_t low, high;
        float volts;
    };
    // The low byte comes first: 00 02 is 512, and 512 * 7.5315 / 1024 = 3.76575 V. FF FF is -1,
    // and values beyond ten bits are scaled without clipping.
    const Case cases[] = {
        {0x00, 0x02, 3.76575f},                                  // 512
        {0xFF, 0x03, static_cast<float>(1023 * 7.5315 / 1024)},  // 1023: 7.524145
        {0x90, 0x01, static_cast<float>(400 * 7.5315 / 1024)},   // 400
        {0xFF, 0xFF, static_cast<float>(-7.5315 / 1024)},        // -1
        {0x00, 0x80, static_cast<float>(-32768 * 7.5315 / 1024)},
        {0xFF, 0x7F, static_cast<float>(32767 * 7.5315 / 1024)},
    };
    for (const Case& c : cases) {
        const LoggerDataValues v = DecodeLoggerData(c.low, c.high, c.low, c.high);
        EXPECT_EQ(v.U1, c.volts) << int{c.low} << ' ' << int{c.high};
        EXPECT_EQ(v.U2, c.volts) << int{c.low} << ' ' << int{c.high};
    }
    EXPECT_FLOAT_EQ(DecodeLoggerData(0xFF, 0x03, 0, 0).U1, 7.524145f);
}

}  // namespace
}  // namespace vantrel
