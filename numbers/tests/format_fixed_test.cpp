#include "numbers/format_fixed.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <string>

namespace vantrel {
namespace {

struct FormatCase {
    double x;
    int P, D;
    const char* comma;  // the expected text with ',' as separator
};
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.x << " P=" << c.P << " D=" << c.D;
}

class FormatFixedCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFixedCases, WritesTheRoundedValueWithEitherSeparator) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatFixed(c.x, c.P, c.D, ','), c.comma);
    std::string point = c.comma;
    for (char& ch : point) {
        ch = ch == ',' ? '.' : ch;
    }
    EXPECT_EQ(FormatFixed(c.x, c.P, c.D, '.'), point);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatFixedCases,
    ::testing::Values(
        // The readout and record formats.
        FormatCase{3.76575, 4, 2, "3,77"}, FormatCase{3.76575, 5, 3, "3,766"},
        FormatCase{1.0, 4, 3, "1,000"}, FormatCase{123.4567, 5, 3, "123,460"},
        // Float values as the logger computes them (widened to double).
        FormatCase{double{3.76575f}, 4, 2, "3,77"}, FormatCase{double{7.50208f}, 4, 2, "7,50"},
        FormatCase{double{7.524145f}, 5, 3, "7,524"}, FormatCase{double{0.98f}, 4, 3, "0,980"},
        FormatCase{double{1.25f}, 4, 3, "1,250"}, FormatCase{0.0, 5, 3, "0,000"},
        // Rounded from the exact binary value: 2.675 is held as 2.67499999...
        FormatCase{2.675, 4, 2, "2,67"}, FormatCase{1.005, 4, 2, "1,00"},
        // Exact halves go away from zero, not to even.
        FormatCase{0.125, 4, 2, "0,13"}, FormatCase{-0.125, 4, 2, "-0,13"},
        FormatCase{0.375, 5, 2, "0,38"}, FormatCase{2.5, 4, 0, "3"}, FormatCase{-2.5, 4, 0, "-3"},
        FormatCase{0.5, 1, 0, "1"},
        // A carry through every digit.
        FormatCase{9.9996, 4, 2, "10,00"}, FormatCase{99.996, 4, 2, "100,00"},
        FormatCase{-9.9996, 4, 3, "-10,000"},
        // The P-th significant digit is the coarser position: zeros below it.
        FormatCase{1234.5, 4, 2, "1235,00"}, FormatCase{1234.4, 4, 2, "1234,00"},
        FormatCase{12.3456, 3, 3, "12,300"}, FormatCase{0.000123456, 4, 6, "0,000123"},
        FormatCase{0.000123456, 2, 6, "0,000120"},
        // Negative values; one that rounds to zero has no sign.
        FormatCase{-7.524145, 5, 3, "-7,524"}, FormatCase{-0.001, 4, 2, "0,00"},
        FormatCase{-0.0, 5, 3, "0,000"}, FormatCase{-0.005, 4, 2, "-0,01"},
        FormatCase{5e-324, 4, 2, "0,00"}, FormatCase{1e-7, 4, 3, "0,000"},
        // More integer digits than P: scientific notation.
        FormatCase{12345.6, 4, 2, "1,235E4"}, FormatCase{123456.0, 5, 3, "1,2346E5"},
        FormatCase{-99999.6, 4, 2, "-1E5"}, FormatCase{1e300, 4, 2, "1E300"},
        FormatCase{9999.6, 4, 2, "1E4"}, FormatCase{9999.4, 4, 2, "9999,00"}));

TEST(FormatFixed, NonFiniteValuesHaveFixedTexts) {
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 4, 2, ','), "NAN");
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 4, 2, ','), "INF");
    EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 4, 2, ','), "-INF");
}

TEST(FormatFixed, OutOfRangeArgumentsAreClamped) {
    EXPECT_EQ(FormatFixed(3.76575, 0, 2, ','), "4,00");  // P counts as 1
    EXPECT_EQ(FormatFixed(3.76575, 4, -3, ','), "4");    // D counts as 0
}

TEST(FormatFixed, LargestDoubleIsScientific) {
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::max(), 4, 2, ','), "1,798E308");
    EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::max(), 17, 3, '.'),
              "-1.7976931348623157E308");
}

}  // namespace
}  // namespace vantrel
