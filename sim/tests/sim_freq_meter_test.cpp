/*
 * Checks the simulated frequency meter through its command frames: a request is sent, the answer
 * fetched and its bytes compared. An answer to command 1 has the state bit in byte 2 and the count
 * in bytes 3 to 6, least significant first. It follows the input at the time of the fetch, so one
 * request serves many readings until a calibration command stops the measuring. Commands 6 and 5
 * write and read the four coefficient bytes from address 16 on. The later tests add seeded jitter
 * and a bench where the meter counts a generator output. The channel must be open before frames
 * are sent.
 */
#include "sim/sim_freq_meter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>

#include "sim/sim_bench.h"
#include "sim/tests/sim_test_support.h"

namespace vantrel::sim {
namespace {

using testing::Fetch;
using testing::FrameOf;
using testing::RegisterFrame;
using testing::Send;

class SimFreqMeterTest : public ::testing::Test {
  protected:
    SimFreqMeterTest() { meter.openChannel(); }
    CommandFrame measure() {
        EXPECT_TRUE(Send(meter, FrameOf({1, 3, 0, 0, 0, 0, 0})));
        // An all-zero frame takes the place of a missing answer, so callers can index the result
        // without touching an empty optional.
        return Fetch(meter).value_or(CommandFrame{});
    }
    ManualClock clock{1000};
    SimFreqMeter meter{clock, 11};
};

struct CountCase {
    const char* name;
    double hz;
    // Byte 7 is 0xFF minus the low byte of the sum of bytes 2 to 6. For 11 155 000 Hz the count is
    // 0x00AA3638, sent as 38 36 AA 00; 01 + 38 + 36 + AA is 0x119, and FF - 19 gives E6.
    CommandFrame answer;
};
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class SimFreqMeterCounts : public SimFreqMeterTest,
                           public ::testing::WithParamInterface<CountCase> {};

TEST_P(SimFreqMeterCounts, CountIsTheFrequencyInWholeHertz) {
    meter.setInputFrequency(GetParam().hz);
    EXPECT_EQ(measure(), GetParam().answer);
}

// 31.5 Hz counts as 32 (0x20). 3e9 Hz lies beyond the largest signed 32-bit value, so the count
// stops at 0x7FFFFFFF. Zero, negative and NaN inputs all give count 0 with the state bit clear.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, SimFreqMeterCounts,
    ::testing::Values(
        CountCase{"OneKilohertz", 1000, {0x01, 0x03, 0x01, 0xE8, 0x03, 0x00, 0x00, 0x13}},
        CountCase{"ElevenMegahertz", 11'155'000, {0x01, 0x03, 0x01, 0x38, 0x36, 0xAA, 0x00, 0xE6}},
        CountCase{"RoundedToNearest", 31.5, {0x01, 0x03, 0x01, 0x20, 0x00, 0x00, 0x00, 0xDE}},
        CountCase{"NoSignalClearsTheStateBit", 0, {0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}},
        CountCase{"NegativeIsNoSignal", -50, {0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}},
        CountCase{"NotANumberIsNoSignal",
                  std::numeric_limits<double>::quiet_NaN(),
                  {0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}},
        CountCase{
            "SaturatesAtTheLargestCount", 3e9, {0x01, 0x03, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x82}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(SimFreqMeterTest, AnswerFollowsTheInputWithoutAnotherRequest) {
    meter.setInputFrequency(1000);
    measure();
    meter.setInputFrequency(455'000);  // 0x0006F158
    const CommandFrame a = Fetch(meter).value();
    // The bytes 58 F1 06 00, put together again from the least significant one.
    EXPECT_EQ(a[3] | (a[4] << 8) | (a[5] << 16) | (a[6] << 24), 455'000);
}

// A forced bit wins over the input: 1000 Hz would set it and 0 Hz would clear it, so each half
// forces the opposite.
TEST_F(SimFreqMeterTest, ForcedStateBit) {
    meter.setInputFrequency(1000);
    meter.setStateBit(false);
    EXPECT_EQ(measure()[2], 0);
    meter.setInputFrequency(0);
    meter.setStateBit(true);
    EXPECT_EQ(measure()[2], 1);
}

TEST_F(SimFreqMeterTest, CoefficientWriteThenReadBack) {
    // 1000 / 1010 as a float, 0x3F7D7721, least significant byte first.
    const std::array<std::uint8_t, 4> bytes{0x21, 0x77, 0x7D, 0x3F};
    for (std::uint16_t i = 0; i < 4; ++i) {
        // Address 16 + i takes byte i: 0x21 goes to 16 and 0x3F to 19.
        ASSERT_TRUE(Send(meter, RegisterFrame(6, 1, static_cast<std::uint16_t>(16 + i), bytes[i])));
    }
    for (std::uint16_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(Send(meter, RegisterFrame(5, 2, static_cast<std::uint16_t>(16 + i))));
        EXPECT_EQ(Fetch(meter),
                  FrameOf({5, 2, static_cast<std::uint8_t>(16 + i), 0, bytes[i], 0, 0}));
    }
    EXPECT_EQ(meter.coefficient(), std::bit_cast<float>(0x3F7D7721u));
}

// 1.0f is 0x3F800000, held from address 16 on as 00 00 80 3F. Address 20 is past the end and reads
// as 0xFF.
TEST_F(SimFreqMeterTest, CoefficientStartsAtOneAndEndsAt19) {
    const std::array<std::uint8_t, 5> expected{0x00, 0x00, 0x80, 0x3F, 0xFF};  // 16..20
    for (std::uint16_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(Send(meter, RegisterFrame(5, 1, static_cast<std::uint16_t>(16 + i))));
        EXPECT_EQ(Fetch(meter)->at(4), expected[i]) << "address " << 16 + i;
    }
}

TEST_F(SimFreqMeterTest, CalibrationCommandsStopMeasuring) {
    meter.setInputFrequency(1000);
    measure();
    // Reading a coefficient byte is enough to end the measurement; the next answer belongs to
    // command 5 and carries no count.
    ASSERT_TRUE(Send(meter, RegisterFrame(5, 4, 16)));
    EXPECT_EQ(Fetch(meter)->at(0), 5);
    EXPECT_FALSE(meter.measuring());
}

TEST(SimFreqMeterJitter, StaysWithinItsCountsAndIsReproducible) {
    auto counts = [](std::uint64_t seed) {
        ManualClock clock;
        SimFreqMeter meter{clock, seed};
        meter.setInputFrequency(1000);
        meter.setCountJitter(1);
        meter.openChannel();
        Send(meter, FrameOf({1, 1, 0, 0, 0, 0, 0}));
        std::vector<int> out;
        for (int i = 0; i < 100; ++i) {
            clock.advance(10);
            // Two bytes are enough for counts around 1000.
            const CommandFrame a = Fetch(meter).value();
            out.push_back(a[3] | (a[4] << 8));
        }
        return out;
    };
    const std::vector<int> a = counts(5);
    EXPECT_EQ(a, counts(5));
    EXPECT_NE(a, counts(6));
    // Both ends, 1000 - 1 and 1000 + 1, must turn up among the 100 readings. The fixed seed makes
    // that repeatable, so another seed, fewer readings or a different way of drawing the jitter
    // can break these two lines.
    EXPECT_EQ(*std::min_element(a.begin(), a.end()), 999);
    EXPECT_EQ(*std::max_element(a.begin(), a.end()), 1001);
}

// The demo's wiring: the meter counts the generator's output 1.
TEST(SimFreqMeterWiring, CountsGeneratorOutput1) {
    ManualClock clock;
    SimBench bench{clock, 1};
    bench.connectMeterToGeneratorOutput1();
    bench.plugAll();
    SimGenerator& generator = bench.generator();
    SimFreqMeter& meter = bench.freqMeter();
    generator.openChannel();
    meter.openChannel();
    // Sent once; every count() after it fetches a fresh value for what the generator puts out at
    // that moment.
    Send(meter, FrameOf({1, 1, 0, 0, 0, 0, 0}));
    auto count = [&] {
        const CommandFrame a = Fetch(meter).value();
        return a[3] | (a[4] << 8) | (a[5] << 16) | (a[6] << 24);
    };
    EXPECT_EQ(count(), 0) << "a stopped timer gives no signal";
    // Prescaler code 2 divides by 8 and 0x20 is a divider of 32: 16 500 000 / (2 x 8 x 33) = 31
    // 250.
    Send(generator, FrameOf({0x02, 0x01, 0x00, 0x42, 0x02, 0x20, 0x00}));  // 31 250 Hz
    EXPECT_EQ(count(), 31'250);
    // Bit 0x20 of byte 2 makes this a setting for channel 2, so output 1 must keep its frequency.
    Send(generator, FrameOf({0x02, 0x02, 0x20, 0x81, 0x10, 0x00, 0x00}));  // channel 2 only
    EXPECT_EQ(count(), 31'250);
    // Bit 0x01 of byte 2 takes output 1 away from its timer. A fixed level has no frequency, so
    // the count falls to 0 and the state bit clears, although the frame still carries the 31 250
    // Hz setting.
    Send(generator, FrameOf({0x02, 0x03, 0x05, 0x42, 0x02, 0x20, 0x00}));  // output 1 to the PC
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(Fetch(meter)->at(2), 0);
}

}  // namespace
}  // namespace vantrel::sim
