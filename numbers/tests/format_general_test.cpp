/*
 * Pins down the text FormatGeneral gives for four significant digits and at least three exponent
 * digits. A table of values runs through one parameterised test with a comma as separator, and
 * separate tests cover the point and the non-finite values. The expected texts have trailing zeros
 * dropped and show zero without a sign, even for -0.0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "numbers/format_general.h"

namespace vantrel {
namespace {

struct GeneralCase {
    double value;
    std::string expected;  // with a comma as separator
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GeneralCase; it names the case in failure messages.
void PrintTo(const GeneralCase& c, std::ostream* os) {
    *os << c.value << " -> " << c.expected;
}

class FormatGeneralCases : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(FormatGeneralCases, FourDigitsThreeExponentDigits) {
    EXPECT_EQ(FormatGeneral(GetParam().value, 4, 3, ','), GetParam().expected);
}

// The form is chosen after rounding: 9999 stays plain, but 9999.5 rounds to 10000, which has five
// integer digits, and becomes 1E004. At the small end 0.0001 is still plain while 0.00005 is
// scientific.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatGeneralCases,
    ::testing::Values(
        GeneralCase{0.0, "0"}, GeneralCase{-0.0, "0"}, GeneralCase{12.3456, "12,35"},
        GeneralCase{0.9, "0,9"}, GeneralCase{1.0, "1"}, GeneralCase{1000.0 * 0.001, "1"},
        GeneralCase{static_cast<double>(899.99f), "900"}, GeneralCase{-19000.0, "-1,9E004"},
        GeneralCase{0.00005, "5E-005"}, GeneralCase{0.0001, "0,0001"},
        GeneralCase{0.00012345, "0,0001234"} /* held below the half */, GeneralCase{9999.0, "9999"},
        GeneralCase{9999.5, "1E004"}, GeneralCase{10000.0, "1E004"},
        GeneralCase{123456.0, "1,235E005"}, GeneralCase{-0.25, "-0,25"}, GeneralCase{455.0, "455"},
        GeneralCase{1.0005, "1"},      // held as 1.000499999...
        GeneralCase{1.0625, "1,063"},  // an exact half rounds away from zero
        GeneralCase{-1.0625, "-1,063"}, GeneralCase{9.9996, "10"},
        GeneralCase{2.5e-300, "2,5E-300"}, GeneralCase{1.5e300, "1,5E300"},
        GeneralCase{1e-310, "1E-310"},  // subnormal
        GeneralCase{std::numeric_limits<double>::denorm_min(), "4,941E-324"},
        GeneralCase{std::numeric_limits<double>::max(), "1,798E308"}));

TEST(FormatGeneral, UsesTheGivenSeparator) {
    EXPECT_EQ(FormatGeneral(12.3456, 4, 3, '.'), "12.35");
    EXPECT_EQ(FormatGeneral(-19000.0, 4, 3, '.'), "-1.9E004");
}

TEST(FormatGeneral, NotANumberAndInfinities) {
    EXPECT_EQ(FormatGeneral(std::nan(""), 4, 3, ','), "NAN");
    EXPECT_EQ(FormatGeneral(HUGE_VAL, 4, 3, ','), "INF");
    EXPECT_EQ(FormatGeneral(-HUGE_VAL, 4, 3, ','), "-INF");
}

}  // namespace
}  // namespace vantrel
