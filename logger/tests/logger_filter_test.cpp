/*
 * Checks the moving average that smooths both inputs. One FilterStep stores the raw samples at the
 * shared index, averages the first N positions of each ring and moves the index on. With
 * exclusion, one minimum and one maximum are left out and the divisor is N - 2. FilterLengthFor
 * decides which N is used, keeping the current one when the request is out of range.
 */
#include "logger/logger_filter.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace vantrel {
namespace {

// The ring of input 1 holds `before` (positions 0..), the index points at `at`, and the step
// stores `sample` there. Input 2 gets the same values negated, so that both rings are checked.
struct FilterCase {
    const char* what;
    int n;
    bool exclude;
    std::vector<float> before;
    int at;
    float sample;
    float average;
};
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.what;
}

class FilterCases : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterCases, AveragesTheFirstNPositions) {
    const FilterCase& c = GetParam();
    LoggerState s;
    for (std::size_t i = 0; i < c.before.size(); ++i) {
        s.Logger_FilterRing_CH1[i] = c.before[i];
        // Negating swaps the roles of minimum and maximum, so the tie and exclusion rules are
        // tested from both sides by one table.
        s.Logger_FilterRing_CH2[i] = -c.before[i];
    }
    s.Logger_FilterIndex = static_cast<std::uint8_t>(c.at);
    s.Logger_RawSample_CH1 = c.sample;
    s.Logger_RawSample_CH2 = -c.sample;
    FilterStep(s, c.n, c.exclude);
    EXPECT_EQ(s.Logger_Average_CH1, c.average) << c.what;
    EXPECT_EQ(s.Logger_Average_CH2, -c.average) << c.what;
}

// For 1 2 3 10 the exclusion leaves (2 + 3) / 2 = 2.5, while the plain average is 16 / 4 = 4.0.
// With N = 3 a single value remains, the middle one.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterCases,
    ::testing::Values(
        FilterCase{"1 2 3 without min and max", 3, true, {1, 2, 0}, 2, 3.0f, 2.0f},
        FilterCase{"three equal values", 3, true, {2, 2, 0}, 2, 2.0f, 2.0f},
        FilterCase{"1 5 1 5 without min and max", 4, true, {1, 5, 1, 0}, 3, 5.0f, 3.0f},
        FilterCase{"1 5 1 5", 4, false, {1, 5, 1, 0}, 3, 5.0f, 3.0f},
        FilterCase{"1 2 3 10 without min and max", 4, true, {1, 2, 3, 0}, 3, 10.0f, 2.5f},
        FilterCase{"1 2 3 10", 4, false, {1, 2, 3, 0}, 3, 10.0f, 4.0f},
        FilterCase{"negative samples", 4, true, {-3, 1, -1, 0}, 3, 2.0f, 0.0f},
        FilterCase{
            "positions at N and beyond take no part", 3, false, {3, 3, 0, 99, 99}, 2, 3.0f, 3.0f},
        // A float sum, rounded after each addition: 2^24 + 1 + 1 stays 2^24.
        FilterCase{"rounding after each addition",
                   3,
                   false,
                   {16777216.0f, 1.0f, 0},
                   2,
                   1.0f,
                   static_cast<float>(16777216.0 / 3)},
        // 1 + 2^24 + 1.5 gives 2^24 + 2, 2^24 + 1.5 + 1 gives 2^24 + 4: which of the two equal
        // minima (maxima in ring 2) is left out shows in the sum.
        FilterCase{"ties: the highest position is left out",
                   5,
                   true,
                   {1, 16777216, 1.5f, 1, 0},
                   4,
                   33554432.0f,
                   static_cast<float>((16777216.0 + 2) / 3)},
        FilterCase{"the index at N starts again at 0", 3, false, {0, 6, 6}, 3, 6.0f, 6.0f},
        FilterCase{"all 100 positions", 100, true, std::vector<float>(100, 1.0f), 99, 1.0f, 1.0f}));

TEST(Filter, ConstantInputRisesToItsValueOverNSteps) {
    LoggerState s;
    s.Logger_RawSample_CH1 = 5.0f;
    s.Logger_RawSample_CH2 = 5.0f;
    // The rings start at zero, so step k averages k fives over ten positions, 0.5 more each time.
    // From the eleventh step on the new 5.0 replaces an old 5.0.
    const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f,
                              4.0f, 4.5f, 5.0f, 5.0f, 5.0f, 5.0f};
    for (float average : expected) {
        FilterStep(s, 10, false);
        EXPECT_EQ(s.Logger_Average_CH1, average);
        EXPECT_EQ(s.Logger_Average_CH2, average);
        // The index is left at N after the last position and goes back to 0 only when the next
        // step begins, hence the range 1 to N and not 0 to N - 1.
        EXPECT_GE(s.Logger_FilterIndex, 1);
        EXPECT_LE(s.Logger_FilterIndex, 10);
    }
}

TEST(Filter, ShorterLengthBelowTheIndexStartsAgainAtPositionZero) {
    LoggerState s;
    s.Logger_FilterRing_CH1.fill(1.0f);
    s.Logger_FilterIndex = 7;
    s.Logger_RawSample_CH1 = 6.0f;
    FilterStep(s, 5, false);
    EXPECT_EQ(s.Logger_FilterRing_CH1[0], 6.0f);
    // Positions past the new length keep their old values; they are not cleared when the length
    // shrinks.
    EXPECT_EQ(s.Logger_FilterRing_CH1[7], 1.0f);
    EXPECT_EQ(s.Logger_FilterIndex, 1);
    EXPECT_EQ(s.Logger_Average_CH1, 2.0f);  // (6 + 1 + 1 + 1 + 1) / 5
}

TEST(Filter, TheRingsAreHandledIndependently) {
    LoggerState s;
    // Input 1: 9 1 5 leaves out positions 1 and 0; input 2: 5 9 1 leaves out 2 and 1.
    s.Logger_FilterRing_CH1 = {0, 1, 5};
    // Each ring has to find its own extremes. Leaving out input 1's positions here would keep the
    // 1 instead of the 5.
    s.Logger_FilterRing_CH2 = {0, 9, 1};
    s.Logger_FilterIndex = 3;  // restarts at 0
    s.Logger_RawSample_CH1 = 9.0f;
    s.Logger_RawSample_CH2 = 5.0f;
    FilterStep(s, 3, true);
    EXPECT_EQ(s.Logger_Average_CH1, 5.0f);
    EXPECT_EQ(s.Logger_Average_CH2, 5.0f);
}

TEST(Filter, LengthsOutsideTheRingNeverReachBeyondIt) {
    // Below 3 the exclusion would leave nothing to divide by, and above 100 the sum would run past
    // the ring.
    for (int n : {-5, 0, 1, 2, 101, 255, 1000}) {
        LoggerState s;
        s.Logger_FilterIndex = 99;
        s.Logger_RawSample_CH1 = 3.0f;
        FilterStep(s, n, true);
        EXPECT_GE(s.Logger_FilterIndex, 1) << n;
        EXPECT_LE(s.Logger_FilterIndex, kFilterRingSize) << n;
        // One 3.0 among zeros keeps a valid average within 0 to 3, and a NaN from a division by
        // zero would fail both comparisons.
        EXPECT_TRUE(s.Logger_Average_CH1 >= 0.0f && s.Logger_Average_CH1 <= 3.0f) << n;
    }
}

TEST(FilterLength, KeepsTheLengthInUseForValuesOutsideThreeToAHundred) {
    struct Case {
        int requested, current, expected;
    };
    // A request outside the range is dropped, not moved to the nearest bound: 101 with 7 in use
    // gives 7, not 100.
    const Case cases[] = {{3, 10, 3},  {100, 10, 100}, {15, 10, 15}, {2, 10, 10}, {1, 20, 20},
                          {0, 20, 20}, {-1, 20, 20},   {101, 7, 7},  {1000, 7, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(FilterLengthFor(c.requested, c.current), c.expected) << c.requested;
    }
}

}  // namespace
}  // namespace vantrel
