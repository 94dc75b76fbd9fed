/*
 * Fixes which texts ParseFloat accepts and the exact float each one gives. Each table row pairs a
 * text and a decimal separator with the expected value, or with kNone where nothing may parse; one
 * parameterised test runs both tables, and a last test builds texts of over 400 characters. Only
 * the given separator counts: "5.0" is refused with a comma, "5,0" with a point.
 */
#include "numbers/parse_float.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <optional>
#include <string>

namespace vantrel {
namespace {

struct ParseCase {
    const char* text;
    char separator;
    std::optional<float> expected;
};
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" with '" << c.separator << "'";
}

class ParseFloatCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFloatCases, ReadsOnlyWellFormedNumbers) {
    const ParseCase& c = GetParam();
    const std::optional<float> got = ParseFloat(c.text, c.separator);
    // This has to be an ASSERT, which ends the test on a mismatch: past it both sides hold a value
    // or neither does, so *c.expected is not read when empty.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text << '"';
    if (got) {
        EXPECT_EQ(*got, *c.expected) << '"' << c.text << '"';
        // -0.0f compares equal to 0.0f, so only the sign bit tells them apart: "-1e-50" underflows
        // to zero but keeps its minus.
        EXPECT_EQ(std::signbit(*got), std::signbit(*c.expected)) << '"' << c.text << '"';
    }
}

constexpr std::optional<float> kNone = std::nullopt;

// A value too small for a float becomes zero, one too large is refused. The upper limit lies
// between 3,4e38, which parses, and 3,40282e38, which does not, although the largest float is
// slightly higher still, about 3,4028235e38. Spaces and tabs may surround the number; a newline
// may not follow it.
INSTANTIATE_TEST_SUITE_P(
    Comma, ParseFloatCases,
    ::testing::Values(
        ParseCase{"5,0", ',', 5.0f}, ParseCase{"2,5", ',', 2.5f}, ParseCase{"3,5", ',', 3.5f},
        ParseCase{"0,1", ',', 0.1f}, ParseCase{"-2,5", ',', -2.5f}, ParseCase{"+3", ',', 3.0f},
        ParseCase{"5", ',', 5.0f}, ParseCase{"5,", ',', 5.0f}, ParseCase{",5", ',', 0.5f},
        ParseCase{"007,50", ',', 7.5f}, ParseCase{"1,5e2", ',', 150.0f},
        ParseCase{"1E-2", ',', 0.01f}, ParseCase{"2e+1", ',', 20.0f},
        ParseCase{" 5,0\t", ',', 5.0f}, ParseCase{"3,4e38", ',', 3.4e38f},
        ParseCase{"-3,4e38", ',', -3.4e38f}, ParseCase{"1e-400", ',', 0.0f},
        ParseCase{"-1e-50", ',', -0.0f}, ParseCase{"0e999", ',', 0.0f},
        // Not numbers.
        ParseCase{"", ',', kNone}, ParseCase{"   ", ',', kNone}, ParseCase{"5.0", ',', kNone},
        ParseCase{"5,0a", ',', kNone}, ParseCase{"3,5x", ',', kNone}, ParseCase{"a5", ',', kNone},
        ParseCase{",", ',', kNone}, ParseCase{"-", ',', kNone}, ParseCase{"e5", ',', kNone},
        ParseCase{"5e", ',', kNone}, ParseCase{"5e+", ',', kNone}, ParseCase{"1,2,3", ',', kNone},
        ParseCase{"1 000", ',', kNone}, ParseCase{"--5", ',', kNone}, ParseCase{"nan", ',', kNone},
        ParseCase{"NaN", ',', kNone}, ParseCase{"inf", ',', kNone}, ParseCase{"-INF", ',', kNone},
        ParseCase{"0x10", ',', kNone}, ParseCase{"5,0\n", ',', kNone},
        ParseCase{"1e999", ',', kNone}, ParseCase{"-1e999", ',', kNone},
        ParseCase{"3,5e38", ',', kNone}, ParseCase{"3,40282e38", ',', kNone},
        ParseCase{"1e39", ',', kNone}));

INSTANTIATE_TEST_SUITE_P(Point, ParseFloatCases,
                         ::testing::Values(ParseCase{"5.0", '.', 5.0f}, ParseCase{"2.5", '.', 2.5f},
                                           ParseCase{"-1.25e1", '.', -12.5f},
                                           ParseCase{"5,0", '.', kNone},
                                           ParseCase{"5.0.", '.', kNone}));

TEST(ParseFloat, AVeryLongNumberIsJudgedByItsSize) {
    const std::string huge = "1" + std::string(400, '0');
    EXPECT_FALSE(ParseFloat(huge, ','));
    const std::string tiny = "0," + std::string(400, '0') + "1";
    EXPECT_EQ(ParseFloat(tiny, ','), 0.0f);
    EXPECT_FALSE(ParseFloat(huge + "e-300", ','));  // 1e100 is still beyond a float
}

}  // namespace
}  // namespace vantrel
