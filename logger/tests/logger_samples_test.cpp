/*
 * Checks how decoded volts become stored samples and readout texts. StoreSamples multiplies each
 * value by its input's coefficient and keeps an uncalibrated mean beside the products, while
 * RenewReadoutTexts formats average times coefficient. Both work on a LoggerState, so its
 * coefficients, and for the texts its averages, must be set before the call.
 */
#include "logger/logger_samples.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

// The 8-bit modes show two decimals and the 10-bit ones three, so 3.76575 reads 3,77 or 3,766. A
// peak mode on a single input shows NA for the other one, whatever its average.
TEST(Readout, DecimalsFollowTheResolution) {
    struct Case {
        LoggerMode mode;
        float average1, average2;
        const char* text1;
        const char* text2;
    };
    const Case cases[] = {
        {LoggerMode::EightBit, 3.76575f, 7.50208f, "V1 = 3,77 В", "V2 = 7,50 В"},
        {LoggerMode::EightBitPeak, 3.53039f, 1.17680f, "V1 = 3,53 В", "V2 = 1,18 В"},
        {LoggerMode::TenBit, 3.76575f, 7.524145f, "V1 = 3,766 В", "V2 = 7,524 В"},
        {LoggerMode::TenBitPeakInput1, 3.67749f, 0.0f, "V1 = 3,677 В", "V2 = NA"},
        {LoggerMode::TenBitPeakInput2, 0.0f, 3.67749f, "V1 = NA", "V2 = 3,677 В"},
        {LoggerMode::TenBit, -0.0073f, 0.0f, "V1 = -0,007 В", "V2 = 0,000 В"},
    };
    for (const Case& c : cases) {
        LoggerState s;
        s.Logger_Coefficient_CH1 = 1.0f;
        s.Logger_Coefficient_CH2 = 1.0f;
        s.Logger_Average_CH1 = c.average1;
        s.Logger_Average_CH2 = c.average2;
        RenewReadoutTexts(s, c.mode, ',');
        EXPECT_EQ(s.Logger_ReadoutText_CH1, c.text1);
        EXPECT_EQ(s.Logger_ReadoutText_CH2, c.text2);
    }
}

TEST(Readout, ShowsTheCalibratedAverageWithTheLocaleSeparator) {
    LoggerState s;
    s.Logger_Coefficient_CH1 = 0.98f;
    s.Logger_Coefficient_CH2 = 1.25f;
    s.Logger_Average_CH1 = 7.524145f;  // 7.3737 V calibrated
    s.Logger_Average_CH2 = 2.0f;
    RenewReadoutTexts(s, LoggerMode::TenBit, '.');
    // 0.98 * 7.524145 = 7.37366, shown as 7.374; without the coefficient the text would read
    // 7.524.
    EXPECT_EQ(s.Logger_ReadoutText_CH1, "V1 = 7.374 В");
    EXPECT_EQ(s.Logger_ReadoutText_CH2, "V2 = 2.500 В");
}

TEST(Samples, CalibratedValuesAreProductsRoundedToFloat) {
    LoggerState s;
    s.Logger_Coefficient_CH1 = 0.98f;
    s.Logger_Coefficient_CH2 = 1.02f;
    const LoggerDataValues v = DecodeLoggerData(100, 140, 30, 50);
    StoreSamples(s, LoggerMode::EightBitPeak, v);
    EXPECT_EQ(s.Logger_SampleA_CH1, 0.98f * v.D3);
    EXPECT_EQ(s.Logger_SampleB_CH1, 0.98f * v.D4);
    EXPECT_EQ(s.Logger_SampleA_CH2, 1.02f * v.D5);
    EXPECT_EQ(s.Logger_SampleB_CH2, 1.02f * v.D6);
    // The raw samples stay uncalibrated.
    EXPECT_EQ(s.Logger_RawSample_CH1, (v.D3 + v.D4) / 2);
    // The mean of the input's two volt values: codes 30 and 50 give 0.8826 V and 1.4710 V, so
    // 1.1768 V, with 1.02 left out.
    EXPECT_EQ(s.Logger_RawSample_CH2, (v.D5 + v.D6) / 2);
}

}  // namespace
}  // namespace vantrel
