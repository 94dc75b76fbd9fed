// The oscilloscope traces on the whole program.
#include <gtest/gtest.h>

#include <vector>

#include "logger/tests/logger_rig.h"

namespace vantrel::test {
namespace {

// Each accepted answer adds two points to each trace, so 500 answers make the 1000 points of a
// full screen. The clear comes with answer 501, not with the last point that fits, which is why
// the counter still reads 0 after the first 500.
TEST(LoggerOscilloscope, FiveHundredAnswersFillTheScreenAndTheNextStartsOver) {
    LoggerRig rig;
    rig.plugIn();
    rig.poll(Measurement(26, 128, 64, 255, 0), 500);
    EXPECT_EQ(rig.trace(1).points.size(), 1000u);
    EXPECT_EQ(rig.trace(2).points.size(), 1000u);
    EXPECT_EQ(rig.trace(1).clears, 0);
    rig.poll(Measurement(26, 64, 0, 0, 0));
    EXPECT_EQ(rig.trace(1).clears, 1);
    EXPECT_EQ(rig.trace(2).clears, 1);
    // Rounded to float and widened again because the comparison below is exact: 64 * 7.5315 / 256
    // = 1.882875 V. Byte 3 is drawn twice in this mode; byte 4, here 0, is not drawn.
    const double d64 = static_cast<float>(64 * 7.5315 / 256);
    EXPECT_EQ(rig.trace(1).points, (std::vector<double>{d64, d64}));
    EXPECT_EQ(rig.trace(2).points, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(rig.marker(1).points.size(), 1000u) << "the sweep leaves the markers";
}

TEST(LoggerOscilloscope, DoubleClickClearsTheTracesOnly) {
    LoggerRig rig;
    rig.plugIn();
    rig.poll(Measurement(24, 0x00, 0x02, 0x00, 0x01), 123);
    ASSERT_EQ(rig.trace(1).points.size(), 246u);
    rig.window.QXLogger_OSC.dblClick();
    EXPECT_TRUE(rig.trace(1).points.empty());
    EXPECT_TRUE(rig.trace(2).points.empty());
    EXPECT_EQ(rig.marker(1).points.size(), 1000u);
    EXPECT_EQ(rig.marker(2).points.size(), 1000u);
    rig.poll(Measurement(24, 0x00, 0x02, 0x00, 0x01));
    EXPECT_EQ(rig.trace(1).points.size(), 2u);
    EXPECT_EQ(rig.trace(2).points, (std::vector<double>{static_cast<float>(256 * 7.5315 / 1024),
                                                        static_cast<float>(256 * 7.5315 / 1024)}));
}

TEST(LoggerOscilloscope, ValuesOffTheAxisAreDrawnAsTheyAre) {
    LoggerRig rig;
    rig.plugIn();
    // Nothing is clamped: 32767 * 7.5315 / 1024 is about 241 V, and the other word gives about
    // -241 V.
    rig.poll(Measurement(24, 0xFF, 0x7F, 0x00, 0x80));  // +32767 and -32768
    EXPECT_GT(rig.trace(1).points[0], 8.0);
    EXPECT_LT(rig.trace(2).points[0], 0.0);
}

}  // namespace
}  // namespace vantrel::test
