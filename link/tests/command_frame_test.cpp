/*
 * Checks the checksum of the eight-byte command frame: the complement of the sum of bytes 2 to 6
 * modulo 256, kept in byte 7. Each case computes it, stores it, and has the frame accepted, then
 * rejected once that byte is altered.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "link/command_frame.h"

namespace vantrel {
namespace {

struct ChecksumCase {
    const char* name;
    CommandFrame frame;
    std::uint8_t checksum;
};

void PrintTo(const ChecksumCase& c, std::ostream* os) {
    *os << c.name << " {";
    for (std::size_t i = 0; i < c.frame.size(); ++i) {
        *os << (i == 0 ? "" : " ") << static_cast<int>(c.frame[i]);
    }
    *os << "} checksum " << static_cast<int>(c.checksum);
}

class Checksum : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(Checksum, CoversBytesTwoToSix) {
    CommandFrame f = GetParam().frame;
    EXPECT_EQ(FrameChecksum(f), GetParam().checksum);
    SetFrameChecksum(f);
    EXPECT_EQ(f[7], GetParam().checksum);
    EXPECT_TRUE(CheckAnswer(f));
    // The cast wraps 0xFF to 0x00 in the AllZero case, which is still a mismatch.
    f[7] = static_cast<std::uint8_t>(f[7] + 1);
    EXPECT_FALSE(CheckAnswer(f));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Checksum,
    ::testing::Values(
        ChecksumCase{"AllZero", {0, 0, 0, 0, 0, 0, 0, 0}, 0xFF},
        ChecksumCase{"AllFF", {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}, 0x04},
        ChecksumCase{"MeasurementAnswer", {5, 7, 0x17, 0x00, 0x3F, 0x00, 0x00, 0}, 0xA9},
        ChecksumCase{"CommandAndSequenceIgnored", {0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, 0xFF},
        ChecksumCase{"SumWrapsModulo256", {0, 0, 0x80, 0x80, 0x01, 0, 0, 0}, 0xFE}),
    [](const auto& p) { return std::string(p.param.name); });

// Code and sequence can therefore be replaced without making the checksum stale.
TEST(Checksum, FramesDifferingOnlyInCodeOrSequenceShareIt) {
    CommandFrame a{1, 9, 10, 20, 30, 40, 50, 0};
    CommandFrame b{6, 200, 10, 20, 30, 40, 50, 0};
    EXPECT_EQ(FrameChecksum(a), FrameChecksum(b));
}

// A zero payload needs 0xFF in byte 7, so a zeroed buffer cannot pass as an answer.
TEST(CheckAnswer, ZeroFrameOfAFailedReadFails) {
    EXPECT_FALSE(CheckAnswer(CommandFrame{}));
}

}  // namespace
}  // namespace vantrel
