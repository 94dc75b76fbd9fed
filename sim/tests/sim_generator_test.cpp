/*
 * Checks the simulated generator by sending it frames and looking both at its answers and at its
 * three outputs. Control frames, command 2, act on state that lasts: a frame for one channel
 * leaves the other running, so the cases send short sequences to one generator and then compare
 * all outputs. Commands 4 and 3 write and read single registers, and a command the generator does
 * not know comes back as it was sent. Powering up clears the registers and stops the outputs. Each
 * test opens the channel first, since a closed one fails every transfer.
 */
#include "sim/sim_generator.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim/tests/sim_test_support.h"

namespace vantrel::sim {

// How a failed expectation shows an output.
void PrintTo(const OutputSignal& s, std::ostream* os) {
    // Only one of the two other fields has a meaning at a time: frequencyHz for a square wave,
    // high for a fixed level.
    if (s.square) {
        *os << "square " << s.frequencyHz << " Hz";
    } else {
        *os << "level " << (s.high ? "HIGH" : "LOW");
    }
}

namespace {

using testing::Fetch;
using testing::FrameOf;
using testing::RegisterFrame;
using testing::Send;

// square(0) is an output still fed by its timer, with the timer stopped. Its first field keeps it
// apart from level(false), an output held low.
OutputSignal square(double hz) {
    return {true, hz, false};
}
OutputSignal level(bool high) {
    return {false, 0.0, high};
}

// Control frames as the program builds them (bytes 0..6), and what the outputs carry after them.
struct ControlCase {
    const char* name;
    // Sent in this order to one generator, so a later frame meets the state the earlier ones left.
    // FrameOf() supplies the eighth byte.
    std::vector<std::array<std::uint8_t, 7>> frames;
    OutputSignal out1, out2, out3;
};
void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << c.name;
}

// With bit 0x20 of byte 2 clear, the low bits of byte 4 are channel 1's prescaler code: 1, 2, 3
// and 5 stand for 1, 8, 64 and 1024, and 6 stops the timer. With the bit set, the low half of byte
// 3 is channel 2's code n and divides by 2 to the power n - 1, so 1 gives 1, 9 gives 256 and 15
// gives 16384. Byte 5 is the divider in both cases.
class SimGeneratorControl : public ::testing::TestWithParam<ControlCase> {};

// Worked example: 02 02 20 8F 10 04 00 sets channel 2 to prescaler 16384 and divider 4, which is
// 16 500 000 / (2 x 16384 x 5), about 100.7 Hz. Channel 1 with code 5 and divider 0xFF gives the
// slowest case, about 31.5 Hz.
TEST_P(SimGeneratorControl, OutputsFollowTheControlFrames) {
    SimGenerator generator;
    ASSERT_TRUE(generator.openChannel());
    for (const auto& bytes : GetParam().frames) {
        ASSERT_TRUE(Send(generator, FrameOf(bytes)));
    }
    // All three outputs are compared in each case, so a frame that disturbs a channel it is not
    // meant for fails too. When bit 0x01 hands output 1 to the PC, channel 2's bytes left in that
    // frame must not change output 2; when the bit clears again, output 1 takes the setting in the
    // new frame, for instance 8 250 000 Hz for divider 0.
    EXPECT_EQ(generator.output(1), GetParam().out1);
    EXPECT_EQ(generator.output(2), GetParam().out2);
    EXPECT_EQ(generator.output(3), GetParam().out3);
}

// f = 16 500 000 / (2 x N x (divider + 1)).
INSTANTIATE_TEST_SUITE_P(
    Frames, SimGeneratorControl,
    ::testing::Values(ControlCase{"PowerUpStopsBothTimers", {}, square(0), square(0), level(false)},
                      ControlCase{"Channel1PrescalerOneDividerOne",
                                  {{0x02, 0x01, 0x00, 0x42, 0x01, 0x01, 0x00}},
                                  square(4'125'000),
                                  square(0),
                                  level(false)},
                      ControlCase{"Channel2AfterChannel1KeepsChannel1",
                                  {{0x02, 0x01, 0x00, 0x42, 0x01, 0x01, 0x00},
                                   {0x02, 0x02, 0x20, 0x8F, 0x10, 0x04, 0x00}},
                                  square(4'125'000),
                                  square(16'500'000.0 / (2.0 * 16384 * 5)),
                                  level(false)},
                      ControlCase{"Channel1Prescaler8",
                                  {{0x02, 0x01, 0x00, 0x42, 0x02, 0x20, 0x00}},
                                  square(31'250),
                                  square(0),
                                  level(false)},
                      ControlCase{"Channel1Prescaler64",
                                  {{0x02, 0x01, 0x00, 0x42, 0x03, 0x20, 0x00}},
                                  square(3'906.25),
                                  square(0),
                                  level(false)},
                      ControlCase{"Channel1Prescaler1024Slowest",
                                  {{0x02, 0x01, 0x00, 0x42, 0x05, 0xFF, 0x00}},
                                  square(16'500'000.0 / (2.0 * 1024 * 256)),
                                  square(0),
                                  level(false)},
                      ControlCase{"Channel1ExternalClockCodeStops",
                                  {{0x02, 0x01, 0x00, 0x42, 0x06, 0x01, 0x00}},
                                  square(0),
                                  square(0),
                                  level(false)},
                      ControlCase{"Channel2Prescaler256",
                                  {{0x02, 0x01, 0x20, 0x89, 0x10, 0x00, 0x00}},
                                  square(0),
                                  square(32'226.5625),
                                  level(false)},
                      ControlCase{"Channel2PrescalerOne",
                                  {{0x02, 0x01, 0x20, 0x81, 0x10, 0x00, 0x00}},
                                  square(0),
                                  square(8'250'000),
                                  level(false)},
                      ControlCase{"LevelOnlyFrameRepeatsTheSetting",
                                  {{0x02, 0x01, 0x00, 0x42, 0x01, 0x01, 0x00},
                                   {0x02, 0x02, 0x10, 0x42, 0x01, 0x01, 0x00}},
                                  square(4'125'000),
                                  square(0),
                                  level(true)},
                      ControlCase{"PcLevels",
                                  {{0x02, 0x01, 0x0F, 0x00, 0x00, 0x00, 0x00}},
                                  level(true),
                                  level(true),
                                  level(false)},
                      ControlCase{"Channel1ToThePcWithChannel2sBytesStillInTheFrame",
                                  {{0x02, 0x01, 0x00, 0x42, 0x01, 0x01, 0x00},
                                   {0x02, 0x02, 0x20, 0x8F, 0x10, 0x04, 0x00},
                                   {0x02, 0x03, 0x01, 0x8F, 0x10, 0x04, 0x00}},
                                  level(false),
                                  square(16'500'000.0 / (2.0 * 16384 * 5)),
                                  level(false)},
                      ControlCase{"Channel1BackFromThePcTakesItsNewSetting",
                                  {{0x02, 0x01, 0x00, 0x42, 0x01, 0x01, 0x00},
                                   {0x02, 0x02, 0x05, 0x42, 0x01, 0x01, 0x00},
                                   {0x02, 0x03, 0x00, 0x42, 0x01, 0x00, 0x00}},
                                  square(8'250'000),
                                  square(0),
                                  level(false)}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(SimGenerator, ControlFrameIsAnsweredWithItself) {
    SimGenerator generator;
    generator.openChannel();
    // Written out with its checksum: bytes 2 to 6 add up to 0x44, and FF - 44 is BB.
    const CommandFrame frame{0x02, 0x01, 0x00, 0x42, 0x01, 0x01, 0x00, 0xBB};
    ASSERT_TRUE(Send(generator, frame));
    EXPECT_EQ(Fetch(generator), frame);
}

TEST(SimGenerator, RegisterWriteThenReadBack) {
    SimGenerator generator;
    generator.openChannel();
    // The address goes into bytes 2 and 3, low byte first, and the value into byte 4.
    ASSERT_TRUE(Send(generator, RegisterFrame(4, 1, 5, 7)));
    EXPECT_EQ(Fetch(generator), (CommandFrame{0x04, 0x01, 0x05, 0x00, 0x07, 0x00, 0x00, 0xF3}));
    ASSERT_TRUE(Send(generator, RegisterFrame(3, 9, 5)));
    // The read answers with its own command and sequence number and the stored 7. The checksum is
    // F3 as for the write, because it covers bytes 2 to 6 only and those are the same.
    EXPECT_EQ(Fetch(generator), (CommandFrame{0x03, 0x09, 0x05, 0x00, 0x07, 0x00, 0x00, 0xF3}));
}

TEST(SimGenerator, RegistersAboveTheFileReadAsFFAndDoNotAlias) {
    SimGenerator generator;
    generator.openChannel();
    // 258 is 0x0102, whose low byte is 2. A model that kept just that byte would write to register
    // 2, which the last expectation rules out.
    ASSERT_TRUE(Send(generator, RegisterFrame(4, 1, 0x0102, 0x33)));  // 258
    ASSERT_TRUE(Send(generator, RegisterFrame(3, 2, 0x0102)));
    EXPECT_EQ(Fetch(generator), (CommandFrame{0x03, 0x02, 0x02, 0x01, 0xFF, 0x00, 0x00, 0xFD}));
    EXPECT_EQ(generator.registerValue(2), 0) << "258 must not reach address 2";
}

TEST(SimGenerator, PowerUpClearsRegistersAndStopsTheOutputs) {
    SimGenerator generator;
    generator.openChannel();
    Send(generator, RegisterFrame(4, 1, 9, 0x44));
    // Starts channel 1 at 4 125 000 Hz and, with bit 0x10, sets output 3 high, so that the checks
    // after powerUp() see a real change on both.
    Send(generator, FrameOf({0x02, 0x02, 0x10, 0x42, 0x01, 0x01, 0x00}));
    generator.powerUp();
    EXPECT_EQ(generator.registerValue(9), 0);
    EXPECT_EQ(generator.output(1), square(0));
    EXPECT_EQ(generator.output(3), level(false));
}

// Command 1 starts a measurement on the meter and the logger. Here it is unknown, so the request
// itself comes back, sequence number and checksum included.
TEST(SimGenerator, MeasureCommandIsNotItsOwnAndIsEchoed) {
    SimGenerator generator;
    generator.openChannel();
    const CommandFrame request = FrameOf({0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00});
    ASSERT_TRUE(Send(generator, request));
    EXPECT_EQ(Fetch(generator), request);
}

}  // namespace
}  // namespace vantrel::sim
