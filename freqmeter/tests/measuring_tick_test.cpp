/*
 * Fires single timer ticks on scripted answers and checks what each leaves behind. A measurement
 * with a correct checksum updates the raw count, the frequency edit, the result label and the
 * strip. Any other answer is met with a command 1 request and changes none of the display, and a
 * failed read ends the tick. A table covers scaling, rounding and saturation of the shown values;
 * the other tests cover the strip's length and the polling period.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "meter_fixture.h"

namespace vantrel {
namespace {

class MeasuringTick : public ::testing::Test, protected MeterFixture {
  protected:
    // Attaching reads the coefficient, so the device's log already holds frames; tests that count
    // sends compare with the number before their tick.
    MeasuringTick() { attach(); }
};

struct LabelCase {
    std::int32_t raw;
    float coefficient;
    const char* intermediate;
    const char* edit;   // the measured-frequency edit
    const char* label;  // the result label, comma locale
    // True where the intermediate text is not a whole number. R is then the whole calibrated
    // product, as if there were no intermediate frequency.
    bool redIntermediate;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << "raw " << c.raw << " x " << c.coefficient << " - \"" << c.intermediate << '"';
}

class ResultDisplay : public MeasuringTick, public ::testing::WithParamInterface<LabelCase> {};

// The coefficient is set after the attachment's read, which would otherwise overwrite it with the
// memory's 1.0.
TEST_P(ResultDisplay, ShowsMeasuredAndResultFrequency) {
    const LabelCase& c = GetParam();
    meter.state().FreqMeter_Coefficient = c.coefficient;
    window.QXFrequencyMeter_PromEdit.initText(c.intermediate);
    tickWith(c.raw);
    EXPECT_EQ(window.QXFrequencyMeter_FreqEdit.text(), c.edit);
    EXPECT_EQ(window.QXFrequencyMeter_ResultLabel.caption(), c.label);
    EXPECT_EQ(window.QXFrequencyMeter_PromEdit.textInvalid(), c.redIntermediate);
    // The count is kept as it was before the coefficient, because calibration divides by it.
    EXPECT_EQ(meter.state().FreqMeter_RawCount, c.raw);
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The unit follows the unrounded R: 899999 scales to 899.999 and shows as 900 кГц. The
// intermediate "$10" is hexadecimal, so 1000 - 16 = 984 Hz. Negative results stay in hertz
// whatever their size, and -19000 has more integer digits than the four allowed, hence the
// exponent. kMax x 1.25 is about 2684354559: F stops at 2147483647 while the label still shows
// 2684 МГц.
INSTANTIATE_TEST_SUITE_P(
    Table, ResultDisplay,
    ::testing::Values(LabelCase{1000, 1.0f, "0", "1000", "1 кГц", false},
                      LabelCase{900000, 1.0f, "0", "900000", "0,9 МГц", false},
                      LabelCase{899999, 1.0f, "0", "899999", "900 кГц", false},
                      LabelCase{1000, 0.89999f, "0", "899", "900 Гц", false},  // R = 899.99
                      LabelCase{1000, 1.0f, "100", "1000", "0,9 кГц", false},  // R = 900 exactly
                      LabelCase{899, 1.0f, "0", "899", "899 Гц", false},
                      LabelCase{11155000, 1.0f, "10700000", "11155000", "455 кГц", false},
                      LabelCase{1000, 1.0f, "20000", "1000", "-1,9E004 Гц", false},
                      LabelCase{1000, 1.0f, "$10", "1000", "0,984 кГц", false},
                      LabelCase{1000, 1.0f, "12a", "1000", "1 кГц", true},
                      LabelCase{1000, 1.0f, "", "1000", "1 кГц", true},
                      LabelCase{1000, 1.0f, "1 000", "1000", "1 кГц", true},
                      LabelCase{990, 1000.0f / 990.0f, "0", "999", "1 кГц", false},  // 999.99995
                      LabelCase{1010, 1000.0f / 1010.0f, "0", "1000", "1 кГц", false},
                      LabelCase{0, 1.0f, "0", "0", "0 Гц", false},
                      LabelCase{-5, 1.0f, "0", "-5", "-5 Гц", false},
                      LabelCase{12345678, 1.0f, "0", "12345678", "12,35 МГц", false},
                      // Products beyond the signed 32-bit range saturate F; R keeps the product.
                      LabelCase{kMax, 1.25f, "0", "2147483647", "2684 МГц", false},
                      LabelCase{kMin, 1.25f, "0", "-2147483648", "-2,684E009 Гц", false},
                      LabelCase{kMin, 1.0f, "2147483647", "-2147483648", "-4,295E009 Гц", false}));

TEST(ResultDisplayLocale, PointSeparator) {
    MeterFixture m('.');
    m.attach();
    m.tickWith(900000);
    EXPECT_EQ(m.window.QXFrequencyMeter_ResultLabel.caption(), "0.9 МГц");
}

// A bad intermediate text marks the edit but does not stop the tick. With 10 in place R is 990,
// which is above 900 and so shows as 0,99 кГц.
TEST_F(MeasuringTick, GoodIntermediateTextTurnsBlackAgain) {
    window.QXFrequencyMeter_PromEdit.initText("x");
    tickWith(1000);
    EXPECT_TRUE(window.QXFrequencyMeter_PromEdit.textInvalid());
    window.QXFrequencyMeter_PromEdit.initText("10");
    tickWith(1000);
    EXPECT_FALSE(window.QXFrequencyMeter_PromEdit.textInvalid());
    EXPECT_EQ(window.QXFrequencyMeter_ResultLabel.caption(), "0,99 кГц");
}

// After an accepted measurement the next tick can read again without asking first, so steady
// polling costs one transfer per period.
TEST_F(MeasuringTick, AcceptedAnswerTakesOneReadAndNoWrite) {
    const std::size_t sentBefore = device->sent.size();
    const int getsBefore = device->gets;
    tickWith(1000);
    EXPECT_EQ(device->gets, getsBefore + 1);
    EXPECT_EQ(device->sent.size(), sentBefore);
}

// The request repeats bytes 2 to 6 of the answer just read, under command 1 and the next sequence
// number. The checksum stays 0xA9 because it leaves out those first two bytes: 0x17 + 0x3F = 0x56,
// whose complement is 0xA9.
TEST_F(MeasuringTick, OtherAnswerIsAnsweredWithOneMeasurementRequest) {
    // The attachment's coefficient read left a command-5 answer; set one with a known payload.
    window.QXFrequencyMeter_FreqEdit.setText("77");
    device->answers.clear();
    device->lastAnswer = {5, 7, 0x17, 0x00, 0x3F, 0x00, 0x00, 0xA9};
    // Taken before the tick, since sending advances the number, and narrowed because the frame has
    // one byte for it.
    const auto n = static_cast<std::uint8_t>(link.sequence(InstrumentKind::FreqMeter) + 1);
    tick();
    EXPECT_EQ(device->sentFrames().back(),
              (CommandFrame{1, n, 0x17, 0x00, 0x3F, 0x00, 0x00, 0xA9}));
    EXPECT_EQ(window.QXFrequencyMeter_FreqEdit.text(), "77");
    EXPECT_EQ(strip().count(), 0);
    // Display and strip resume with the next measurement.
    tickWith(2000);
    EXPECT_EQ(window.QXFrequencyMeter_FreqEdit.text(), "2000");
    EXPECT_EQ(strip().count(), 1);
}

// One flipped bit in the last byte spoils the checksum while command and count stay intact. The
// 1234 must not be kept, so count and edit remain 0, and the request needs a correct checksum of
// its own, not a copy of the bad one.
TEST_F(MeasuringTick, MeasurementWithABadChecksumIsRequestedAgain) {
    CommandFrame bad = Measurement(1234);
    bad[7] ^= 0x01;
    device->answers.clear();
    device->lastAnswer = bad;
    const std::size_t sentBefore = device->sent.size();
    tick();
    ASSERT_EQ(device->sent.size(), sentBefore + 1);
    EXPECT_EQ(device->sentFrames().back()[0], 1);
    EXPECT_TRUE(CheckAnswer(device->sentFrames().back()));
    EXPECT_EQ(meter.state().FreqMeter_RawCount, 0);
    EXPECT_EQ(window.QXFrequencyMeter_FreqEdit.text(), "0");
}

// An answer that cannot be read is not the same as a wrong answer: no request goes out, and the
// earlier count and strip point stay. A transfer that throws has to end as quietly, since an
// exception leaving the timer event would fail the test.
TEST_F(MeasuringTick, FailedReadEndsTheTickSilently) {
    tickWith(1000);
    device->failTransfers = true;
    const std::size_t sentBefore = device->sent.size();
    tick();
    EXPECT_EQ(device->sent.size(), sentBefore);
    EXPECT_EQ(strip().count(), 1);
    EXPECT_EQ(meter.state().FreqMeter_RawCount, 1000);
    device->failTransfers = false;
    device->throwOnTransfer = true;
    tick();
    EXPECT_EQ(strip().count(), 1);
}

// The handler is called directly because the fixture enables the timer only in attach().
TEST(MeasuringTickDetached, DoesNothingWithoutAMeter) {
    MeterFixture m;
    m.meter.QXFrequencyMeter_TimerTimer();
    EXPECT_EQ(m.window.QXFrequencyMeter_FreqEdit.text(), "0");
    EXPECT_EQ(m.link.sequence(InstrumentKind::FreqMeter), 0);
    EXPECT_EQ(m.device->gets, 0);
}

// The 100th point empties the strip within its own tick, so the count goes from 99 to 0 and then
// to 1. Even values of i set the state bit, which is why point 0 is 1.0 and point 1 is 0.0.
TEST_F(MeasuringTick, StripPlotsTheStateBitAndEmptiesAtOneHundred) {
    for (int i = 0; i < 99; ++i) {
        tickWith(1000, i % 2 == 0);
    }
    ASSERT_EQ(strip().count(), 99);
    EXPECT_EQ(strip().points[0], 1.0);
    EXPECT_EQ(strip().points[1], 0.0);
    tickWith(1000, true);  // the 100th point
    EXPECT_EQ(strip().count(), 0);
    tickWith(1000, true);  // the 101st plots at X = 0
    EXPECT_EQ(strip().points, std::vector<double>{1.0});
}

// 0xFE sets the other seven bits and must still plot 0, which rules out testing the whole byte for
// non-zero.
TEST_F(MeasuringTick, StateBitIsBitZeroOnly) {
    CommandFrame f = Measurement(1000);
    f[2] = 0xFE;
    // Changing byte 2 invalidates the checksum; without a new one the tick would ask for another
    // measurement and plot nothing.
    SetFrameChecksum(f);
    device->answers.clear();
    device->lastAnswer = f;
    tick();
    f[2] = 0x01;
    SetFrameChecksum(f);
    device->lastAnswer = f;
    tick();
    EXPECT_EQ(strip().points, (std::vector<double>{0.0, 1.0}));
}

// Clearing does not interrupt polling: the next measurement becomes the only point, at X = 0.
TEST_F(MeasuringTick, DoubleClickClearsTheStrip) {
    tickWith(1000, true);
    tickWith(1000, true);
    window.AnalisatorChart.dblClick();
    EXPECT_EQ(strip().count(), 0);
    tickWith(1000, false);
    EXPECT_EQ(strip().points, std::vector<double>{0.0});
}

// The interval is held between 10 and 1000000 ms, so 0 and -3 both give 10 and 5000000 gives
// 1000000. The timer is switched off first to show at the end that changing the period does not
// start it.
TEST_F(MeasuringTick, PollingPeriodFollowsTheSpinBoxWithinItsRange) {
    window.QXFrequencyMeter_Timer.setEnabled(false);
    window.Freq_Period_JvSpinEdit.setValue(20);
    EXPECT_EQ(window.QXFrequencyMeter_Timer.interval(), 20);
    window.Freq_Period_JvSpinEdit.setValue(1000000);
    EXPECT_EQ(window.QXFrequencyMeter_Timer.interval(), 1000000);
    // Values typed on the way to a number stay within the box's range.
    window.Freq_Period_JvSpinEdit.setValue(0);
    EXPECT_EQ(window.QXFrequencyMeter_Timer.interval(), 10);
    window.Freq_Period_JvSpinEdit.setValue(-3);
    EXPECT_EQ(window.QXFrequencyMeter_Timer.interval(), 10);
    window.Freq_Period_JvSpinEdit.setValue(5000000);
    EXPECT_EQ(window.QXFrequencyMeter_Timer.interval(), 1000000);
    EXPECT_FALSE(window.QXFrequencyMeter_Timer.enabled());
}

}  // namespace
}  // namespace vantrel
