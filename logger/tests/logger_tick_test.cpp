// The acquisition tick on the whole program: fake window, scripted logger.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>

#include "logger/tests/logger_rig.h"

namespace vantrel::test {
namespace {

// Expected figures for one answer, in volts. In the peak modes raw is the mean of A and B,
// otherwise all three are equal. The raw pair comes first, then A and B of input 1, then A and B
// of input 2. In "8-bit, peak" the codes 100 and 140 have the mean 120, and 120 * 7.5315 / 256 is
// 3.53039 V.
struct DecodeCase {
    const char* mode;
    CommandFrame answer;
    float raw1, raw2, a1, b1, a2, b2;
    const char* text1;  // once the filter holds only this answer's samples
    const char* text2;
};
// GoogleTest finds this overload through the namespace of DecodeCase and names a failing case by
// its mode; without it the struct would be printed as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.mode;
}

class LoggerDecodingTable : public ::testing::TestWithParam<DecodeCase> {};

// Figures to five decimals: the volts written out as the instrument's tables give them.
constexpr float kVolts = 1e-5f;

TEST_P(LoggerDecodingTable, SamplesTextsAndTracesFollowTheMode) {
    const DecodeCase& c = GetParam();
    // A rig of its own for each case, so that the filter and the traces start empty and a single
    // poll leaves exactly one A and one B per trace.
    LoggerRig rig;
    rig.plugIn();
    rig.poll(c.answer);
    // A reference, so that the texts read after the further polls are the current ones.
    const LoggerState& s = rig.state();
    EXPECT_NEAR(s.Logger_RawSample_CH1, c.raw1, kVolts) << c.mode;
    EXPECT_NEAR(s.Logger_RawSample_CH2, c.raw2, kVolts) << c.mode;
    EXPECT_NEAR(s.Logger_SampleA_CH1, c.a1, kVolts) << c.mode;
    EXPECT_NEAR(s.Logger_SampleB_CH1, c.b1, kVolts) << c.mode;
    EXPECT_NEAR(s.Logger_SampleA_CH2, c.a2, kVolts) << c.mode;
    EXPECT_NEAR(s.Logger_SampleB_CH2, c.b2, kVolts) << c.mode;
    // Two points per trace, A then B.
    ASSERT_EQ(rig.trace(1).points.size(), 2u);
    ASSERT_EQ(rig.trace(2).points.size(), 2u);
    // Compared exactly: the traces take the sample values themselves, which were checked against
    // the table above.
    EXPECT_EQ(rig.trace(1).points[0], s.Logger_SampleA_CH1);
    EXPECT_EQ(rig.trace(1).points[1], s.Logger_SampleB_CH1);
    EXPECT_EQ(rig.trace(2).points[0], s.Logger_SampleA_CH2);
    EXPECT_EQ(rig.trace(2).points[1], s.Logger_SampleB_CH2);

    // With the first poll this makes ten equal samples, so the mean is the sample itself. The
    // trace sizes are checked before this, since these polls add points.
    rig.poll(c.answer, 9);  // FiltrN is 10
    EXPECT_EQ(s.Logger_ReadoutText_CH1, c.text1) << c.mode;
    EXPECT_EQ(s.Logger_ReadoutText_CH2, c.text2) << c.mode;
    // The labels change only with the readout timer.
    EXPECT_EQ(rig.window.QXLogger_VCH1.caption(), "V1 = 0,000 В");
    rig.window.QXLogger_ValueTimer.fire();
    EXPECT_EQ(rig.window.QXLogger_VCH1.caption(), c.text1);
    EXPECT_EQ(rig.window.QXLogger_VCH2.caption(), c.text2);
}

// In the status byte bit 0 means input 2, bit 1 8-bit and bit 2 peak; bits 3 and 4 together (24)
// mark an answer with samples. Outside peak mode 8-bit uses the first and third data bytes: 128 of
// 256 steps of 7.5315 V is 3.76575 V, and 64 and 0 are passed over. A 10-bit word comes low byte
// first and signed: 0x00, 0x02 is 512 of 1024, and 0xFF, 0xFF is -1. In 10-bit peak mode both
// words, 400 and 600, belong to one input, so the other reads NA.
INSTANTIATE_TEST_SUITE_P(
    Modes, LoggerDecodingTable,
    ::testing::Values(
        DecodeCase{"8-bit", Measurement(26, 128, 64, 255, 0), 3.76575f, 7.50208f, 3.76575f,
                   3.76575f, 7.50208f, 7.50208f, "V1 = 3,77 В", "V2 = 7,50 В"},
        DecodeCase{"8-bit, input 2 bit set", Measurement(27, 128, 64, 255, 0), 3.76575f, 7.50208f,
                   3.76575f, 3.76575f, 7.50208f, 7.50208f, "V1 = 3,77 В", "V2 = 7,50 В"},
        DecodeCase{"8-bit, peak", Measurement(30, 100, 140, 30, 50), 3.53039f, 1.17680f, 2.94199f,
                   4.11879f, 0.88260f, 1.47100f, "V1 = 3,53 В", "V2 = 1,18 В"},
        DecodeCase{"10-bit", Measurement(24, 0x00, 0x02, 0xFF, 0x03), 3.76575f, 7.524145f, 3.76575f,
                   3.76575f, 7.524145f, 7.524145f, "V1 = 3,766 В", "V2 = 7,524 В"},
        DecodeCase{"10-bit, negative word", Measurement(24, 0xFF, 0xFF, 0x00, 0x00), -0.007355f,
                   0.0f, -0.007355f, -0.007355f, 0.0f, 0.0f, "V1 = -0,007 В", "V2 = 0,000 В"},
        DecodeCase{"10-bit, peak, input 1", Measurement(28, 0x90, 0x01, 0x58, 0x02), 3.67749f, 0.0f,
                   2.94199f, 4.41299f, 0.0f, 0.0f, "V1 = 3,677 В", "V2 = NA"},
        DecodeCase{"10-bit, peak, input 2", Measurement(29, 0x90, 0x01, 0x58, 0x02), 0.0f, 3.67749f,
                   0.0f, 0.0f, 2.94199f, 4.41299f, "V1 = NA", "V2 = 3,677 В"}));

// Before any reading the readouts show zero in the user's separator, at start and at every
// readout tick.
TEST(LoggerTick, TheFirstReadoutsUseTheUsersSeparator) {
    for (const char separator : {',', '.'}) {
        // Nothing is plugged in, so the timer below can only write the starting text again.
        LoggerRig rig(separator);
        const std::string zero = std::string("0") + separator + "000 В";
        EXPECT_EQ(rig.window.QXLogger_VCH1.caption(), "V1 = " + zero);
        rig.window.QXLogger_ValueTimer.fire();
        EXPECT_EQ(rig.window.QXLogger_VCH1.caption(), "V1 = " + zero);
        EXPECT_EQ(rig.window.QXLogger_VCH2.caption(), "V2 = " + zero);
    }
}

TEST(LoggerTick, PointLocaleWritesAPoint) {
    LoggerRig rig('.');
    rig.plugIn();
    rig.poll(Measurement(26, 128, 64, 255, 0), 10);
    // The 8-bit modes show two decimals, the 10-bit modes three.
    EXPECT_EQ(rig.state().Logger_ReadoutText_CH1, "V1 = 3.77 В");
    EXPECT_EQ(rig.state().Logger_ReadoutText_CH2, "V2 = 7.50 В");
}

TEST(LoggerTick, ReadoutUsesTheCoefficientsReadAtAttachment) {
    LoggerRig rig;
    // The bytes of a float, lowest first: 0x3F7AE148. They are set before plugIn() because the
    // coefficients are read at attachment.
    rig.device->setCoefficient(1, {0x48, 0xE1, 0x7A, 0x3F});  // 0.98
    rig.plugIn();
    rig.poll(Measurement(24, 0xFF, 0x03, 0x00, 0x02), 10);
    EXPECT_EQ(rig.state().Logger_Coefficient_CH1, 0.98f);
    // Code 1023 is 7.524145 V raw; times 0.98 it is 7.37366 V.
    EXPECT_EQ(rig.state().Logger_ReadoutText_CH1, "V1 = 7,374 В");
    EXPECT_EQ(rig.state().Logger_SampleA_CH1, 0.98f * rig.state().Logger_RawSample_CH1);
}

TEST(LoggerTick, AnswerWithoutSamplesOnlyShowsTheMode) {
    LoggerRig rig;
    rig.plugIn();
    rig.poll(Measurement(26, 128, 64, 255, 0));
    // A copy, unlike the references elsewhere: it has to keep the values from before the next
    // answers.
    const LoggerState before = rig.state();
    rig.window.QXLogger_ValueTimer.fire();
    rig.window.QXLogger_CH1.setChecked(false);  // sends bit 0 = 1: mode byte 3
    ASSERT_EQ(rig.state().Logger_ModeByte, 3);

    rig.poll(Measurement(2, 1, 2, 3, 4));
    // The label shows the mode byte as it stood before this answer was mirrored, which is 3, and
    // not the status 2 that has just arrived.
    EXPECT_EQ(rig.window.QXLogger_CSR.caption(), "CSR = 3");
    EXPECT_TRUE(rig.window.QXLogger_CH1.checked()) << "the instrument reports input 1";
    EXPECT_EQ(rig.state().Logger_FilterIndex, before.Logger_FilterIndex);
    EXPECT_EQ(rig.state().Logger_RawSample_CH1, before.Logger_RawSample_CH1);
    EXPECT_EQ(rig.state().Logger_Average_CH1, before.Logger_Average_CH1);
    EXPECT_EQ(rig.state().Logger_SampleB_CH2, before.Logger_SampleB_CH2);
    EXPECT_EQ(rig.state().Logger_ReadoutText_CH1, before.Logger_ReadoutText_CH1);
    EXPECT_EQ(rig.trace(1).points.size(), 2u);
    EXPECT_EQ(rig.trace(2).points.size(), 2u);

    // Bit 3 or bit 4 alone is not enough either.
    rig.poll(Measurement(0x0A, 1, 2, 3, 4));
    // 0x12 is bit 4 without bit 3, and 0x0A above is the reverse. Both carry bit 1, so the 8-bit
    // box stays checked and only the missing sample bit matters.
    rig.poll(Measurement(0x12, 1, 2, 3, 4));
    EXPECT_EQ(rig.state().Logger_FilterIndex, before.Logger_FilterIndex);
    EXPECT_EQ(rig.trace(1).points.size(), 2u);
}

// The request is built on the answer that came: bytes 2 to 6 stay, byte 0 becomes 1, byte 1 takes
// the next sequence number and the checksum is made anew. One rig serves all the cases, so the
// empty traces and the filter index 0 must hold through the whole loop.
TEST(LoggerTick, OtherAnswersAreFollowedByOneMeasurementRequest) {
    LoggerRig rig;
    rig.plugIn();
    struct Case {
        const char* what;
        CommandFrame answer;
        CommandFrame request;  // bytes 0..6; the checksum follows
    };
    const Case cases[] = {
        {"mode answer", Framed({2, 40, 0x1A, 0, 0, 0, 0, 0}), {1, 0, 0x1A, 0, 0, 0, 0, 0}},
        {"coefficient answer",
         {5, 7, 0x17, 0x00, 0x3F, 0x00, 0x00, 0xA9},
         {1, 0, 0x17, 0x00, 0x3F, 0x00, 0x00, 0}},
        {"measurement with a bad checksum",
         {1, 3, 26, 128, 64, 255, 0, 0x00},
         {1, 0, 26, 128, 64, 255, 0, 0}},
        {"no answer yet", {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::size_t before = rig.sentCount();
        const std::string csr = rig.window.QXLogger_CSR.caption();
        // A valid first report would check these two boxes. Unchanged click counts show that byte
        // 2 of such an answer is not taken for a status.
        const int clicks = rig.window.QXLogger_10bit.clicks + rig.window.QXLogger_CH1.clicks;
        rig.poll(c.answer);
        CommandFrame request = c.request;
        // Read after the poll, because sending the request moves the number on.
        request[1] = rig.sequence();
        ASSERT_EQ(rig.sentFrom(before), std::vector<CommandFrame>{Framed(request)}) << c.what;
        EXPECT_EQ(rig.window.QXLogger_CSR.caption(), csr) << c.what;
        EXPECT_EQ(rig.window.QXLogger_10bit.clicks + rig.window.QXLogger_CH1.clicks, clicks);
        EXPECT_TRUE(rig.trace(1).points.empty()) << c.what;
        EXPECT_EQ(rig.state().Logger_FilterIndex, 0) << c.what;
    }
}

TEST(LoggerTick, FailedReadSendsNothing) {
    LoggerRig rig;
    rig.plugIn();
    const std::size_t before = rig.sentCount();
    // A read can fail in two ways, by reporting failure and by throwing. Both must end inside the
    // tick, without a request built on a frame that never came.
    rig.device->failTransfers = true;
    rig.window.QXLogger_MainTimer.fire();
    rig.device->failTransfers = false;
    rig.device->throwOnTransfer = true;
    rig.window.QXLogger_MainTimer.fire();
    EXPECT_EQ(rig.sentCount(), before);
    EXPECT_EQ(rig.state().Logger_MeasureFrame, CommandFrame{}) << "a failed read leaves zeros";
    EXPECT_EQ(rig.window.QXLogger_CSR.caption(), "CSR = ");
}

TEST(LoggerTick, NothingHappensWithoutALogger) {
    LoggerRig rig;
    // The timer is enabled by hand and the handler is also called directly below, so the handler
    // itself has to notice that no logger is attached.
    rig.window.QXLogger_MainTimer.setEnabled(true);
    rig.poll(Measurement(26, 128, 64, 255, 0));
    rig.logger().QXLogger_MainTimerTimer();
    EXPECT_EQ(rig.device->gets, 0);
    // Still 0, so no frame has taken a number.
    EXPECT_EQ(rig.sequence(), 0);
    EXPECT_EQ(rig.window.QXLogger_CSR.caption(), "CSR = ");
}

TEST(LoggerTick, FirstReportChecksTwoBoxesWithOneModeFrameEach) {
    LoggerRig rig;
    rig.plugIn();  // takes sequence numbers 1..8 for the coefficients
    const std::size_t before = rig.sentCount();
    // The low three bits of 24 are clear: 10-bit, no peak, input 1. Two boxes get checked, and
    // each click sends the mode byte, which stays 0.
    rig.poll(Measurement(24, 0, 0, 0, 0));
    EXPECT_EQ(rig.window.QXLogger_CSR.caption(), "CSR = 0");
    EXPECT_TRUE(rig.window.QXLogger_10bit.checked());
    EXPECT_TRUE(rig.window.QXLogger_CH1.checked());
    // The outer parentheses keep the comma between the two frames from splitting the macro's
    // arguments.
    EXPECT_EQ(rig.sentFrom(before), (std::vector<CommandFrame>{Framed({2, 9, 0, 0, 0, 0, 0, 0}),
                                                               Framed({2, 10, 0, 0, 0, 0, 0, 0})}));
    // The same report again changes nothing and sends nothing.
    rig.poll(Measurement(24, 0, 0, 0, 0));
    EXPECT_EQ(rig.sentCount(), before + 2);
}

TEST(LoggerTick, EightBitReportWhileTenBitIsCheckedRunsTwoClickHandlings) {
    LoggerRig rig;
    rig.plugIn();
    // Settles the boxes on 10-bit and input 1, so that the next report differs in bit 1 alone.
    rig.poll(Measurement(24, 0, 0, 0, 0));
    ASSERT_TRUE(rig.window.QXLogger_10bit.checked());
    const int clicks10 = rig.window.QXLogger_10bit.clicks;
    const int clicks8 = rig.window.QXLogger_8bit.clicks;
    const std::size_t before = rig.sentCount();
    const std::uint8_t seq = rig.sequence();

    rig.poll(Measurement(26, 128, 64, 255, 0));
    EXPECT_FALSE(rig.window.QXLogger_10bit.checked());
    EXPECT_TRUE(rig.window.QXLogger_8bit.checked());
    EXPECT_EQ(rig.window.QXLogger_10bit.clicks, clicks10 + 1);
    EXPECT_EQ(rig.window.QXLogger_8bit.clicks, clicks8 + 1);
    // Unchecking 10bit sets bit 1, checking 8bit sets it again: two frames, numbers in turn,
    // sent before the samples of the same answer are processed.
    const auto s1 = static_cast<std::uint8_t>(seq + 1);
    // The sum is an int; the cast brings it back to the single byte the frame has for it, so 255
    // is followed by 0.
    const auto s2 = static_cast<std::uint8_t>(seq + 2);
    EXPECT_EQ(rig.sentFrom(before), (std::vector<CommandFrame>{Framed({2, s1, 2, 0, 0, 0, 0, 0}),
                                                               Framed({2, s2, 2, 0, 0, 0, 0, 0})}));
    EXPECT_EQ(rig.state().Logger_ModeByte, 2);
    EXPECT_EQ(rig.window.QXLogger_CSR.caption(), "CSR = 0") << "shown before the mirroring";
    rig.poll(Measurement(26, 128, 64, 255, 0));
    EXPECT_EQ(rig.window.QXLogger_CSR.caption(), "CSR = 2");
    EXPECT_EQ(rig.sentCount(), before + 2) << "settled";
}

TEST(LoggerTick, MirroringSetsEveryBoxFromTheStatusByte) {
    LoggerRig rig;
    rig.plugIn();
    struct Case {
        std::uint8_t status;
        bool b10, b8, peak, ch1, ch2;
    };
    // Each case starts from the boxes the one before left: 0x1F after 0x18 turns all five over.
    // 0xE4 has bits 5 to 7 set and bits 3 and 4 clear, yet its low bits, 4, still give 10-bit peak
    // on input 1. Mirroring therefore looks at bits 0 to 2 and does not wait for samples.
    const Case cases[] = {
        {0x18, true, false, false, true, false}, {0x1F, false, true, true, false, true},
        {0x1D, true, false, true, false, true},  {0x1A, false, true, false, true, false},
        {0xE4, true, false, true, true, false},  {0x03, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        rig.poll(Measurement(c.status, 0, 0, 0, 0));
        // int{} because a std::uint8_t would be streamed as a character.
        EXPECT_EQ(rig.window.QXLogger_10bit.checked(), c.b10) << int{c.status};
        EXPECT_EQ(rig.window.QXLogger_8bit.checked(), c.b8) << int{c.status};
        EXPECT_EQ(rig.window.QXLogger_Peak.checked(), c.peak) << int{c.status};
        EXPECT_EQ(rig.window.QXLogger_CH1.checked(), c.ch1) << int{c.status};
        EXPECT_EQ(rig.window.QXLogger_CH2.checked(), c.ch2) << int{c.status};
        EXPECT_EQ(rig.state().Logger_ModeByte, c.status & 0x07) << int{c.status};
    }
}

TEST(LoggerTick, ReadoutLabelsKeepTheirTextsAfterRemoval) {
    LoggerRig rig;
    rig.plugIn();
    rig.poll(Measurement(24, 0x00, 0x02, 0xFF, 0x03), 10);
    rig.unplug();
    rig.window.QXLogger_MainTimer.fire();
    // The first readout tick comes only after the removal, so the mean gathered before it must
    // still be there to be shown.
    rig.window.QXLogger_ValueTimer.fire();
    EXPECT_EQ(rig.window.QXLogger_VCH1.caption(), "V1 = 3,766 В");
    EXPECT_EQ(rig.window.QXLogger_VCH2.caption(), "V2 = 7,524 В");
}

TEST(LoggerTick, ReadoutDisplayShowsTheLatestTickOfMany) {
    LoggerRig rig;
    rig.plugIn();
    rig.window.Logger_Period_JvSpinEdit.setValue(10);
    for (int i = 0; i < 50; ++i) {
        // The low byte comes first, so the words run from 512 to 561.
        rig.poll(Measurement(24, static_cast<std::uint8_t>(i), 0x02, 0, 0));
    }
    rig.window.QXLogger_ValueTimer.fire();
    EXPECT_EQ(rig.window.QXLogger_VCH1.caption(), rig.state().Logger_ReadoutText_CH1);
    // The last ten words are 552..561: their mean, 556.5, is 4.093 V.
    EXPECT_EQ(rig.window.QXLogger_VCH1.caption(), "V1 = 4,093 В");
}

TEST(LoggerTick, RingsSurviveRemovalAndReattachment) {
    LoggerRig rig;
    rig.plugIn();
    rig.poll(Measurement(24, 0x00, 0x02, 0, 0), 10);  // ten samples of 3.76575 V
    rig.unplug();
    rig.plugIn();
    // The zero takes the place of one of the ten old samples: 9 * 3.76575 / 10 is 3.389175 V. Had
    // the samples been cleared on the way, the mean would be 0.
    rig.poll(Measurement(24, 0, 0, 0, 0));
    EXPECT_NEAR(rig.state().Logger_Average_CH1, 3.76575 * 9 / 10, 2e-6);
}

}  // namespace
}  // namespace vantrel::test
