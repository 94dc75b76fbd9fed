/*
 * Checks the simulated logger: it sets the input waveforms and the clock, sends commands and
 * compares the answer frames byte by byte. Command 2 takes a mode and stops measuring; command 1
 * starts it, and from then on each fetch gives a value for the present clock reading, laid out for
 * that mode. A fetch also restarts the peak detector, so the times of earlier fetches affect later
 * answers. Commands 6 and 5 write and read the coefficients of the two inputs. Noise comes from a
 * seed, so equal seeds and clock readings give equal bytes.
 */
#include "sim/sim_logger.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

#include "sim/tests/sim_test_support.h"

namespace vantrel::sim {
namespace {

using testing::Fetch;
using testing::FrameOf;
using testing::RegisterFrame;
using testing::Send;

// Input 1: a 3 V..5 V square wave at 10 Hz; input 2: 7.5 V DC; no noise. Measuring starts at
// 1000 ms and the answer is read at 1125 ms, where input 1 is high (5 V) and the peak detector
// has seen both of its levels since 1000 ms.
//   5.0 V -> 8-bit 170 (0xAA), 10-bit 680 (0x2A8)
//   3.0 V -> 8-bit 102 (0x66), 10-bit 408 (0x198)
//   7.5 V -> 8-bit 255 (0xFF), 10-bit 1020 (0x3FC)
class SimLoggerAnswers : public ::testing::Test {
  protected:
    SimLoggerAnswers() {
        // Centre 4 V, amplitude 1 V, 10 Hz and no noise, which swings between 3 V and 5 V.
        logger.setInput(1, Waveform::square(4.0, 1.0, 10.0, 0.0));
        logger.setInput(2, Waveform::dc(7.5, 0.0));
        logger.openChannel();
    }
    // Mode command (sequence 1), then command 1 (sequence 2), at 1000 ms.
    void startMeasuring(std::uint8_t mode) {
        // The order matters: a mode command stops measuring, so command 1 has to come last. Its
        // sequence number 2 is the one found in the measurement answers.
        ASSERT_TRUE(Send(logger, FrameOf({2, 1, mode, 0, 0, 0, 0})));
        ASSERT_TRUE(Send(logger, FrameOf({1, 2, 0, 0, 0, 0, 0})));
    }
    // The clock is moved before the fetch, because the model takes its reading when the answer is
    // fetched.
    CommandFrame answerAt(std::int64_t ms) {
        clock.set(ms);
        const std::optional<CommandFrame> a = Fetch(logger);
        EXPECT_TRUE(a.has_value());
        return a.value_or(CommandFrame{});
    }

    ManualClock clock{1000};
    SimLogger logger{clock, 7};
};

struct ModeCase {
    const char* name;
    // Only the low three bits count: 0x02 selects 8-bit codes, 0x04 the peak detector and 0x01 the
    // input shown in 10-bit peak mode. Byte 2 of the answer is 0x18 plus these bits, so 0xFA is
    // taken as 2 and gives 0x1A.
    std::uint8_t mode;
    // Bytes 3 to 6 depend on the mode. Plain 10-bit sends input 1, then input 2, low byte first:
    // A8 02 FC 03. 10-bit peak sends the lowest and highest code of one input: 98 01 A8 02. 8-bit
    // gives each input two bytes, lowest and highest with the peak detector (66 AA) and the same
    // code twice without it (AA AA).
    CommandFrame answer;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class SimLoggerModes : public SimLoggerAnswers, public ::testing::WithParamInterface<ModeCase> {};

// The checksum of the first case: 18 + A8 + 02 + FC + 03 is 0x1C1, and FF - C1 gives 3E.
TEST_P(SimLoggerModes, MeasurementAnswerIsLaidOutForTheMode) {
    startMeasuring(GetParam().mode);
    EXPECT_EQ(answerAt(1125), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, SimLoggerModes,
    ::testing::Values(
        ModeCase{"TenBit", 0x00, {0x01, 0x02, 0x18, 0xA8, 0x02, 0xFC, 0x03, 0x3E}},
        ModeCase{"TenBitInput2SelectedWithoutPeak",
                 0x01,
                 {0x01, 0x02, 0x19, 0xA8, 0x02, 0xFC, 0x03, 0x3D}},
        ModeCase{"EightBit", 0x02, {0x01, 0x02, 0x1A, 0xAA, 0xAA, 0xFF, 0xFF, 0x93}},
        ModeCase{"EightBitPeak", 0x06, {0x01, 0x02, 0x1E, 0x66, 0xAA, 0xFF, 0xFF, 0xD3}},
        ModeCase{"EightBitPeakIgnoresTheInputBit",
                 0x07,
                 {0x01, 0x02, 0x1F, 0x66, 0xAA, 0xFF, 0xFF, 0xD2}},
        ModeCase{"TenBitPeakInput1", 0x04, {0x01, 0x02, 0x1C, 0x98, 0x01, 0xA8, 0x02, 0xA0}},
        ModeCase{"TenBitPeakInput2", 0x05, {0x01, 0x02, 0x1D, 0xFC, 0x03, 0xFC, 0x03, 0xE4}},
        ModeCase{"UpperModeBitsIgnored", 0xFA, {0x01, 0x02, 0x1A, 0xAA, 0xAA, 0xFF, 0xFF, 0x93}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Even the checksum is zero here; one worked out over zero bytes would be 0xFF.
TEST_F(SimLoggerAnswers, BeforeAnyCommandTheAnswerIsEightZeroBytes) {
    EXPECT_EQ(answerAt(1125), CommandFrame{});
}

TEST_F(SimLoggerAnswers, ModeCommandIsAnsweredWithTheModeTakenAndStopsMeasuring) {
    startMeasuring(0);
    ASSERT_TRUE(Send(logger, FrameOf({2, 9, 0xFE, 0x11, 0x22, 0x33, 0x44})));
    // 0xFE keeps its low three bits, 6. The bytes 11 22 33 44 are not echoed but come back as
    // zeros, and FF - 06 gives F9.
    const CommandFrame expected{0x02, 0x09, 0x06, 0x00, 0x00, 0x00, 0x00, 0xF9};
    EXPECT_EQ(answerAt(1125), expected);
    EXPECT_EQ(answerAt(2000), expected) << "no measurement until the next command 1";
    EXPECT_EQ(logger.mode(), 6);
}

TEST_F(SimLoggerAnswers, MeasurementAnswerIsKeptCurrent) {
    startMeasuring(0);
    // One period lasts 100 ms: 1125 is a quarter into it, at 5 V (0x2A8), and 1175 three quarters,
    // at 3 V (0x198).
    EXPECT_EQ(answerAt(1125)[3], 0xA8);  // input 1 high
    EXPECT_EQ(answerAt(1175)[3], 0x98);  // input 1 low, without another command 1
}

TEST_F(SimLoggerAnswers, PeakDetectorStartsAgainAfterEveryAnswer) {
    startMeasuring(0x04);
    // This fetch covers the time since 1000 ms and finds both levels. It also restarts the
    // detector, so the next answer knows only what came after 1125 ms.
    EXPECT_EQ(answerAt(1125), (CommandFrame{0x01, 0x02, 0x1C, 0x98, 0x01, 0xA8, 0x02, 0xA0}));
    // 1125..1130 ms lies in one high half period: low and high are both 5 V.
    EXPECT_EQ(answerAt(1130), (CommandFrame{0x01, 0x02, 0x1C, 0xA8, 0x02, 0xA8, 0x02, 0x8F}));
}

TEST_F(SimLoggerAnswers, VoltagesBeyondTheConverterRangeClip) {
    logger.setInput(1, Waveform::dc(-1.0, 0.0));
    logger.setInput(2, Waveform::dc(9.0, 0.0));
    startMeasuring(0);
    // At 136 codes per volt, 9 V would be 1224, but ten bits end at 1023, sent as FF 03. The
    // voltage below zero gives code 0.
    EXPECT_EQ(answerAt(1125), (CommandFrame{0x01, 0x02, 0x18, 0x00, 0x00, 0xFF, 0x03, 0xE5}));
    ASSERT_TRUE(Send(logger, FrameOf({2, 3, 0x02, 0, 0, 0, 0})));
    ASSERT_TRUE(Send(logger, FrameOf({1, 4, 0, 0, 0, 0, 0})));
    EXPECT_EQ(answerAt(1130), (CommandFrame{0x01, 0x04, 0x1A, 0x00, 0x00, 0xFF, 0xFF, 0xE7}));
}

TEST_F(SimLoggerAnswers, NoiseStaysWithinItsPeakAndVaries) {
    logger.setInput(1, Waveform::dc(3.76575, 0.02));  // code 512; 0.02 V is 2.7 codes
    startMeasuring(0);
    std::set<int> codes;
    for (std::int64_t ms = 1001; ms <= 1200; ++ms) {
        const CommandFrame a = answerAt(ms);
        codes.insert(a[3] | (a[4] << 8));
    }
    // 3.76575 V is 512.1 codes and the noise adds or takes away at most 2.72, which gives 509.4 to
    // 514.9, or 509 to 515 when rounded.
    EXPECT_GE(*codes.begin(), 509);
    EXPECT_LE(*codes.rbegin(), 515);
    EXPECT_GE(codes.size(), 3u);
}

TEST_F(SimLoggerAnswers, CoefficientMemoryStartsAtOneAndReadsBackWhatWasWritten) {
    const std::array<std::uint8_t, 4> one{0x00, 0x00, 0x80, 0x3F};  // 1.0f
    // Addresses 16 to 19 belong to input 1 and 20 to 23 to input 2; the remainder by 4 picks the
    // byte within either float.
    for (std::uint16_t a = 16; a < 24; ++a) {
        ASSERT_TRUE(Send(logger, RegisterFrame(5, 1, a)));
        EXPECT_EQ(Fetch(logger)->at(4), one[(a - 16u) % 4]) << "address " << a;
    }
    // 1.0416666f, least significant byte first, to input 1.
    const std::array<std::uint8_t, 4> bytes{0x55, 0x55, 0x85, 0x3F};
    for (std::uint16_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(
            Send(logger, RegisterFrame(6, 7, static_cast<std::uint16_t>(16 + i), bytes[i])));
    }
    // Only the last of the four writes is fetched: address 0x13 (19) with the value 0x3F.
    EXPECT_EQ(Fetch(logger), (CommandFrame{0x06, 0x07, 0x13, 0x00, 0x3F, 0x00, 0x00, 0xAD}));
    ASSERT_TRUE(Send(logger, RegisterFrame(5, 8, 17)));
    EXPECT_EQ(Fetch(logger), (CommandFrame{0x05, 0x08, 0x11, 0x00, 0x55, 0x00, 0x00, 0x99}));
    EXPECT_EQ(logger.coefficient(1), std::bit_cast<float>(0x3F855555u));
    EXPECT_EQ(logger.coefficient(2), 1.0f);
}

TEST_F(SimLoggerAnswers, AddressesOutsideTheCoefficientsReadAsFFAndIgnoreWrites) {
    // 272 = 16 + 256: the whole 16-bit address counts.
    for (std::uint16_t a : {std::uint16_t{15}, std::uint16_t{24}, std::uint16_t{272}}) {
        // The write comes first, so reading 0xFF afterwards shows that 0x12 was not stored. The
        // low byte of 272 is 16, so a model that dropped the high byte would change input 1's
        // coefficient.
        ASSERT_TRUE(Send(logger, RegisterFrame(6, 1, a, 0x12)));
        ASSERT_TRUE(Send(logger, RegisterFrame(5, 2, a)));
        EXPECT_EQ(Fetch(logger)->at(4), 0xFF) << "address " << a;
    }
    EXPECT_EQ(logger.coefficient(1), 1.0f);
    EXPECT_EQ(logger.coefficient(2), 1.0f);
}

// The generator has a register write under command 4; the logger has none and sends the frame
// back.
TEST_F(SimLoggerAnswers, UnknownCommandIsEchoedAndStopsMeasuring) {
    startMeasuring(0);
    const CommandFrame request = FrameOf({4, 5, 0x10, 0x00, 0x07, 0x00, 0x00});
    ASSERT_TRUE(Send(logger, request));
    EXPECT_EQ(answerAt(1125), request);
    EXPECT_FALSE(logger.measuring());
}

TEST_F(SimLoggerAnswers, FrameWithAWrongChecksumIsIgnored) {
    CommandFrame request = FrameOf({2, 1, 0x06, 0, 0, 0, 0});
    // Turns the right checksum F9 into F8. The transfer itself still succeeds, but the mode stays
    // 0 and the answer stays empty.
    request[7] ^= 0x01;
    EXPECT_TRUE(Send(logger, request)) << "the bus took it";
    EXPECT_EQ(logger.mode(), 0);
    EXPECT_EQ(answerAt(1125), CommandFrame{});
}

TEST_F(SimLoggerAnswers, ReportWithAnotherReportIdFails) {
    HidFeatureReport report{};
    // The report id stands in byte 0 and the frame follows from byte 1. The checksum F9 is right
    // for mode 6, so the id is the only thing wrong with this report.
    report[0] = 1;
    report[1] = 2;
    report[3] = 6;
    report[8] = 0xF9;
    EXPECT_FALSE(logger.sendFeatureReport(report));
    EXPECT_EQ(logger.mode(), 0);
}

// Two loggers with the same seed, read at the same clock readings, give the same bytes; another
// seed gives other noise.
TEST(SimLoggerDeterminism, SameSeedAndClockGiveTheSameBytes) {
    auto run = [](std::uint64_t seed) {
        ManualClock clock{500};
        SimLogger logger{clock, seed};
        logger.setInput(1, Waveform::sine(3.0, 2.0, 3.3, 0.05));
        logger.setInput(2, Waveform::square(2.0, 1.5, 7.0, 0.05));
        logger.openChannel();
        std::vector<CommandFrame> answers;
        std::uint8_t seq = 0;
        for (int mode : {0, 2, 4, 5, 6}) {
            // Braced lists are evaluated from left to right, so the sequence numbers run from 1 to
            // 10 in the same way in every run.
            Send(logger, FrameOf({2, ++seq, static_cast<std::uint8_t>(mode), 0, 0, 0, 0}));
            Send(logger, FrameOf({1, ++seq, 0, 0, 0, 0, 0}));
            for (int i = 0; i < 40; ++i) {
                // Five modes with 40 fetches each, 7 ms apart, take the clock from 500 to 1900 ms
                // and give 200 answers to compare.
                clock.advance(7);
                answers.push_back(Fetch(logger).value());
            }
        }
        return answers;
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
}

}  // namespace
}  // namespace vantrel::sim
