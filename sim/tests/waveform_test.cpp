#include "sim/waveform.h"

#include <gtest/gtest.h>

namespace vantrel::sim {
namespace {

struct SpanCase {
    const char* name;
    Waveform wave;
    double t0, t1;
    double low, high;
};
void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << c.name;
}

class WaveformSpan : public ::testing::TestWithParam<SpanCase> {};

TEST_P(WaveformSpan, HoldsTheExtremesOfTheInterval) {
    const SpanCase& c = GetParam();
    const Span s = SpanOver(c.wave, c.t0, c.t1);
    EXPECT_NEAR(s.low, c.low, 1e-9);
    EXPECT_NEAR(s.high, c.high, 1e-9);
}

// Sine: 3 V +- 2 V at 1 Hz, so 3 V at whole seconds, 5 V at a quarter, 1 V at three quarters.
// Square: 4 V +- 1 V at 10 Hz, high during the first half of every 100 ms.
INSTANTIATE_TEST_SUITE_P(
    Shapes, WaveformSpan,
    ::testing::Values(
        SpanCase{"Dc", Waveform::dc(2.5), 0.0, 10.0, 2.5, 2.5},
        SpanCase{"SineOverAWholePeriod", Waveform::sine(3, 2, 1), 1.1, 2.1, 1.0, 5.0},
        SpanCase{"SineAcrossItsPeak", Waveform::sine(3, 2, 1), 1.0, 1.3, 3.0, 5.0},
        SpanCase{"SineAcrossItsDip", Waveform::sine(3, 2, 1), 1.5, 1.8, 1.0, 3.0},
        SpanCase{"SineBetweenExtremes", Waveform::sine(3, 2, 1), 1.0, 1.0 + 1.0 / 12, 3.0, 4.0},
        SpanCase{"SineAtOneInstant", Waveform::sine(3, 2, 1), 1.25, 1.25, 5.0, 5.0},
        SpanCase{"SquareWithinAHalfPeriod", Waveform::square(4, 1, 10), 1.01, 1.04, 5.0, 5.0},
        SpanCase{"SquareAcrossAnEdge", Waveform::square(4, 1, 10), 1.04, 1.06, 3.0, 5.0},
        SpanCase{"SquareLowHalf", Waveform::square(4, 1, 10), 1.06, 1.09, 3.0, 3.0}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(WaveformValue, SquareIsHighInTheFirstHalfOfEachPeriod) {
    const Waveform w = Waveform::square(4, 1, 10);
    EXPECT_DOUBLE_EQ(ValueAt(w, 1.025), 5.0);
    EXPECT_DOUBLE_EQ(ValueAt(w, 1.075), 3.0);
}

}  // namespace
}  // namespace vantrel::sim
