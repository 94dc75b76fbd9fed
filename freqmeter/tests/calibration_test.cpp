/*
 * Drives calibration through the fake window's button against a scripted meter's four-byte memory,
 * and checks the frames sent, the coefficient kept and the hint shown. A calibration divides the
 * reference by the last accepted raw reading, writes the quotient byte by byte and reads it back;
 * what the read-back yields, not the quotient, becomes the coefficient. Further tests call the
 * coefficient read directly with valid, invalid and failing memories. The last table checks how
 * the two edits are marked as their text changes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "meter_fixture.h"

namespace vantrel {
namespace {

// The meter is attached without the attachment's coefficient read, so the first frame of a test
// carries sequence number 1; calibrate() sets the reading with one accepted tick first.
class Calibration : public ::testing::Test, protected MeterFixture {
  protected:
    Calibration() {
        link.attach(InstrumentKind::FreqMeter, device);
        window.QXFrequencyMeter_Timer.setEnabled(true);
    }
    // The log is cleared between the tick and the click, so sent() and the device's failSend index
    // both count from the first calibration frame.
    void calibrate(const char* reference, std::int32_t reading) {
        tickWith(reading);
        window.QXFrequencyMeter_CalibrateEdit.initText(reference);
        device->sent.clear();
        window.QXFrequencyMeter_CalibrateButton.click();
    }
    float coefficient() { return meter.state().FreqMeter_Coefficient; }
};

// The float goes low byte first to addresses 0x10 to 0x13 with command 6, then the same addresses
// are read with command 5, while byte 1 numbers the frames 1 to 8 across both passes. The last
// byte is the complement of the sum of bytes 2 to 6, leaving out command and number: 0x11 + 0x77 =
// 0x88 gives 0x77 in the second frame.
TEST_F(Calibration, ReferenceAgainstAHighReadingWritesThenReadsBack) {
    calibrate("1000", 1010);
    // c = 1000 / 1010 as a float: bytes 21 77 7D 3F.
    const std::vector<CommandFrame> expected{
        {0x06, 0x01, 0x10, 0x00, 0x21, 0x00, 0x00, 0xCE},
        {0x06, 0x02, 0x11, 0x00, 0x77, 0x00, 0x00, 0x77},
        {0x06, 0x03, 0x12, 0x00, 0x7D, 0x00, 0x00, 0x70},
        {0x06, 0x04, 0x13, 0x00, 0x3F, 0x00, 0x00, 0xAD},
        {0x05, 0x05, 0x10, 0x00, 0x00, 0x00, 0x00, 0xEF},
        {0x05, 0x06, 0x11, 0x00, 0x00, 0x00, 0x00, 0xEE},
        {0x05, 0x07, 0x12, 0x00, 0x00, 0x00, 0x00, 0xED},
        {0x05, 0x08, 0x13, 0x00, 0x00, 0x00, 0x00, 0xEC},
    };
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(coefficient(), 0.990099013f);
    EXPECT_FALSE(window.QXFrequencyMeter_CalibrateEdit.textInvalid());
    // The meter answers the last command 5 until it is asked to measure again.
    tick();
    EXPECT_EQ(sent().back()[0], 1);
    // tickWith() drops any leftover coefficient answer before it sets the measurement; without
    // that the tick could read a command 5 answer again.
    tickWith(1010);
    EXPECT_EQ(window.QXFrequencyMeter_FreqEdit.text(), "1000");
    EXPECT_EQ(window.QXFrequencyMeter_ResultLabel.caption(), "1 кГц");
}

// The coefficient is about 1.01010096, so 990 times it is 999.99995. Truncation makes that 999 in
// the edit, while the label's four significant digits round it up to 1 кГц.
TEST_F(Calibration, ReferenceAgainstALowReadingTruncatesTheEditButNotTheLabel) {
    calibrate("1000", 990);
    EXPECT_EQ(coefficient(), std::bit_cast<float>(0x3F814AFDu));  // slightly below 1000 / 990
    tickWith(990);
    EXPECT_EQ(window.QXFrequencyMeter_FreqEdit.text(), "999");
    EXPECT_EQ(window.QXFrequencyMeter_ResultLabel.caption(), "1 кГц");
}

// The divisor has to be the raw 990. Dividing by the calibrated 999.99995 would give a quotient of
// about 1.0 the second time and lose the correction.
TEST_F(Calibration, ReplacesTheOldCoefficientInsteadOfCompounding) {
    calibrate("1000", 990);
    calibrate("1000", 990);  // the reading is the uncalibrated count, still 990
    EXPECT_EQ(coefficient(), std::bit_cast<float>(0x3F814AFDu));
}

// 1.43 lies above the limit of 1.25, so the write pass is skipped and four reads remain. They find
// the memory's initial 1.0, which becomes the coefficient.
TEST_F(Calibration, CoefficientOutOfRangeIsNotWrittenButReadBack) {
    calibrate("1430", 1000);  // c = 1.43
    const std::vector<CommandFrame> frames = sent();
    ASSERT_EQ(frames.size(), 4u);
    for (const CommandFrame& f : frames) {
        EXPECT_EQ(f[0], 5);
    }
    EXPECT_EQ(coefficient(), 1.0f);
}

// A refused calibration says why in the button's hint, under the coefficient in use.
TEST_F(Calibration, TheHintSaysWhyACalibrationWasRefused) {
    const std::string plain = "Запуск процесса калибровки";
    calibrate("1430", 1000);
    EXPECT_EQ(window.QXFrequencyMeter_CalibrateButton.hint(),
              plain +
                  "\nКоэффициент в работе: 1,00000"
                  "\nНе откалиброван: коэффициент был бы 1,43000, допустимы от 0,75 до 1,25");
    // 1000 / 500 = 2 would be out of range as well, but the hint names the 900 Hz floor: that
    // check comes before the quotient is judged.
    calibrate("1000", 500);
    EXPECT_EQ(window.QXFrequencyMeter_CalibrateButton.hint(),
              plain +
                  "\nКоэффициент в работе: 1,00000"
                  "\nНе откалиброван: эталон и показание должны быть не ниже 900 Гц");
    // A successful calibration removes the refusal line, and 0.990099 appears with five decimals
    // as 0,99010.
    calibrate("1000", 1010);
    EXPECT_EQ(window.QXFrequencyMeter_CalibrateButton.hint(),
              plain + "\nКоэффициент в работе: 0,99010");
}

struct NoEffectCase {
    const char* reference;
    // 0 means that no tick runs before the click, so there is no accepted reading to divide by.
    std::int32_t reading;
    // True only for a reference that is not a whole number; a number that is merely too low leaves
    // the edit unmarked.
    bool red;
};

void PrintTo(const NoEffectCase& c, std::ostream* os) {
    *os << '"' << c.reference << "\" against " << c.reading;
}

class CalibrationWithoutEffect : public Calibration,
                                 public ::testing::WithParamInterface<NoEffectCase> {};

// Unlike a quotient out of range, which still leads to a read-back, these cases must end before
// any exchange. The preset 0.9 would reveal a read-back, since the memory holds 1.0.
TEST_P(CalibrationWithoutEffect, SendsAndReadsNothing) {
    const NoEffectCase& c = GetParam();
    meter.state().FreqMeter_Coefficient = 0.9f;
    if (c.reading != 0) {
        calibrate(c.reference, c.reading);
    } else {  // before any accepted measurement
        window.QXFrequencyMeter_CalibrateEdit.initText(c.reference);
        window.QXFrequencyMeter_CalibrateButton.click();
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(coefficient(), 0.9f);
    EXPECT_EQ(window.QXFrequencyMeter_CalibrateEdit.textInvalid(), c.red);
}

// 899 is tried on both sides, one below the floor of 900. -1000 parses as a number and so is
// refused without red, while the space, the unit and the empty text make the reference unreadable.
INSTANTIATE_TEST_SUITE_P(
    Table, CalibrationWithoutEffect,
    ::testing::Values(NoEffectCase{"899", 1000, false}, NoEffectCase{"1000", 700, false},
                      NoEffectCase{"1000", 0, false}, NoEffectCase{"1000", 899, false},
                      NoEffectCase{"-1000", 1000, false}, NoEffectCase{"1 000", 1000, true},
                      NoEffectCase{"", 1000, true}, NoEffectCase{"1000Гц", 1000, true}));

// A failed send is still logged, which is why two command 6 frames appear. Only the first reached
// the memory, putting 0x21 over the lowest byte of 1.0; the mixture is within range and is
// therefore accepted, although it is not the 0.990099 that was asked for.
TEST_F(Calibration, FailedWriteStopsWritingAndTheReadBackDecides) {
    device->failSend = 1;  // the second command 6 (sends are counted from the calibration)
    tickWith(1010);
    window.QXFrequencyMeter_CalibrateEdit.initText("1000");
    device->sent.clear();
    window.QXFrequencyMeter_CalibrateButton.click();
    const std::vector<CommandFrame> frames = sent();
    ASSERT_EQ(frames.size(), 6u);  // two writes attempted, then the four reads
    EXPECT_EQ(frames[1][0], 6);
    EXPECT_EQ(frames[2][0], 5);
    // The meter holds 21 00 80 3F: a valid coefficient just above 1.
    EXPECT_EQ(coefficient(), std::bit_cast<float>(0x3F800021u));
}

// Detaching leaves the raw count in the meter's state, so 1010 still serves as the divisor.
// attach() sends four reads of its own, hence the cleared log before the click; the eight frames
// are the calibration's four writes and four reads.
TEST_F(Calibration, CalibratesAgainstTheLastReadingOfAnEarlierAttachment) {
    tickWith(1010);
    link.detach(InstrumentKind::FreqMeter);
    attach();  // the same meter plugged in again; no measurement accepted yet
    window.QXFrequencyMeter_CalibrateEdit.initText("1000");
    device->sent.clear();
    window.QXFrequencyMeter_CalibrateButton.click();
    EXPECT_EQ(sent().size(), 8u);
    EXPECT_EQ(coefficient(), 0.990099013f);
}

// 0.9 differs from both the quotient 0.990099 and the fallback 1.0, so either one being stored
// would show.
TEST_F(Calibration, WithoutAMeterNothingIsSentAndTheCoefficientStays) {
    tickWith(1010);
    link.detach(InstrumentKind::FreqMeter);
    meter.state().FreqMeter_Coefficient = 0.9f;
    device->sent.clear();
    window.QXFrequencyMeter_CalibrateEdit.initText("1000");
    window.QXFrequencyMeter_CalibrateButton.click();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(coefficient(), 0.9f);
}

struct ReadBackCase {
    // The coefficient's bytes as addresses 16 to 19 hold them, low byte first.
    std::array<std::uint8_t, 4> memory;
    int failSend;  // -1: none
    float expected;
};

void PrintTo(const ReadBackCase& c, std::ostream* os) {
    *os << "memory " << std::bit_cast<float>(c.memory) << ", failing send " << c.failSend;
}

class CoefficientRead : public Calibration, public ::testing::WithParamInterface<ReadBackCase> {};

// The preset 0.9 must not survive in any row: with a meter attached, an invalid value or a read
// that fails at once gives 1.0, not the previous coefficient.
TEST_P(CoefficientRead, AcceptsOnlyAValidCoefficient) {
    const ReadBackCase& c = GetParam();
    meter.state().FreqMeter_Coefficient = 0.9f;
    device->memory = c.memory;
    device->failSend = c.failSend;
    meter.FreqMeter_ReadCoefficient();
    EXPECT_EQ(coefficient(), c.expected);
}

// Both limits, 0.75 and 1.25, are themselves valid. The last row fails on its third request: CD CC
// has replaced the low bytes of 1.0, whose 80 3F remain, and the result 0x3F80CCCD, about 1.00625,
// passes the range check.
INSTANTIATE_TEST_SUITE_P(
    Table, CoefficientRead,
    ::testing::Values(
        ReadBackCase{{0x21, 0x77, 0x7D, 0x3F}, -1, 1000.0f / 1010.0f},
        ReadBackCase{{0x00, 0x00, 0x40, 0x3F}, -1, 0.75f},
        ReadBackCase{{0x00, 0x00, 0xA0, 0x3F}, -1, 1.25f},
        ReadBackCase{{0x00, 0x00, 0x00, 0x40}, -1, 1.0f},  // 2.0
        ReadBackCase{{0xFF, 0xFF, 0x3F, 0x3F}, -1, 1.0f},  // just below 0.75
        ReadBackCase{{0xFF, 0xFF, 0xFF, 0xFF}, -1, 1.0f},  // not a number
        ReadBackCase{{0x00, 0x00, 0x80, 0x7F}, -1, 1.0f},  // infinity
        ReadBackCase{{0xCD, 0xCC, 0x4C, 0x3F}, 0, 1.0f},   // 0.8, but the first write fails
        ReadBackCase{{0xCD, 0xCC, 0x4C, 0x3F}, 2, std::bit_cast<float>(0x3F80CCCDu)}));  // mixed

// The first read shows that the memory is good, so the later 1.0 comes from the failure alone.
// Five frames in total mean that the remaining three addresses are not tried after it.
TEST_F(Calibration, ReadFailingAfterItsWriteStops) {
    device->memory = {0xCD, 0xCC, 0x4C, 0x3F};  // 0.8
    meter.FreqMeter_ReadCoefficient();
    EXPECT_EQ(coefficient(), 0.8f);
    device->failTransfers = true;
    meter.FreqMeter_ReadCoefficient();
    EXPECT_EQ(coefficient(), 1.0f);
    EXPECT_EQ(sent().size(), 5u);  // four, then one that failed
}

// Bytes 5 and 6 of a request repeat those of the answer before it, so they are 0 in the first
// frame and AB CD in the second. They count in the checksum: 0x11 + 0xAB + 0xCD = 0x189, and the
// complement of the low byte 0x89 is 0x76.
TEST_F(Calibration, ReadFrameCarriesTheLastAnswersTail) {
    device->answerTail = {0xAB, 0xCD};
    meter.FreqMeter_ReadCoefficient();
    const std::vector<CommandFrame> frames = sent();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], (CommandFrame{0x05, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0xEF}));
    EXPECT_EQ(frames[1], (CommandFrame{0x05, 0x02, 0x11, 0x00, 0x00, 0xAB, 0xCD, 0x76}));
}

// A missing meter is not treated as a failed read: the coefficient stays at 0.9 instead of falling
// back to 1.0.
TEST_F(Calibration, ReadWithoutAMeterKeepsTheCoefficient) {
    link.detach(InstrumentKind::FreqMeter);
    meter.state().FreqMeter_Coefficient = 0.9f;
    meter.FreqMeter_ReadCoefficient();
    EXPECT_EQ(coefficient(), 0.9f);
    EXPECT_EQ(link.sequence(InstrumentKind::FreqMeter), 0);
}

struct ColourCase {
    const char* text;
    bool red;
};

class EditColouring : public ::testing::TestWithParam<ColourCase> {};

// No tick or click runs here, so the marking comes from the edits' change events alone. The valid
// "1" goes in first so that the empty text is a real change.
TEST_P(EditColouring, BothEditsTurnRedOnlyForTextsThatAreNotWholeNumbers) {
    MeterFixture m;
    for (FakeEdit* edit :
         {&m.window.QXFrequencyMeter_CalibrateEdit, &m.window.QXFrequencyMeter_PromEdit}) {
        edit->setText("1");
        edit->setText(GetParam().text);
        EXPECT_EQ(edit->textInvalid(), GetParam().red) << '"' << GetParam().text << '"';
    }
    EXPECT_EQ(m.device->sent.size(), 0u);
}

// A leading space and a $ for hexadecimal are accepted, which makes " $1F" a whole number.
// 99999999999 has only digits but does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(Table, EditColouring,
                         ::testing::Values(ColourCase{"500", false}, ColourCase{"-7", false},
                                           ColourCase{" $1F", false}, ColourCase{"", true},
                                           ColourCase{"1 000", true}, ColourCase{"1,5", true},
                                           ColourCase{"abc", true},
                                           ColourCase{"99999999999", true}));

}  // namespace
}  // namespace vantrel
