#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "numbers/format_scientific.h"
#include "numbers/round_decimal.h"

namespace vantrel {
namespace {

struct ScientificCase {
    double value;
    std::string expected;  // with a comma as separator
};

void PrintTo(const ScientificCase& c, std::ostream* os) {
    *os << c.value << " -> " << c.expected;
}

class FormatScientificCases : public ::testing::TestWithParam<ScientificCase> {};

TEST_P(FormatScientificCases, ThreeDigits) {
    EXPECT_EQ(FormatScientific(GetParam().value, 3, ','), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatScientificCases,
    ::testing::Values(ScientificCase{8250000.0, "8,25E+6"},
                      ScientificCase{4125000.0, "4,13E+6"},  // exact half: up
                      ScientificCase{2062500.0, "2,06E+6"}, ScientificCase{31250.0, "3,13E+4"},
                      ScientificCase{31.47125244140625, "3,15E+1"},
                      ScientificCase{1.96695327758789, "1,97E+0"}, ScientificCase{1.0, "1,00E+0"},
                      ScientificCase{0.5, "5,00E-1"},
                      ScientificCase{9.995, "9,99E+0"},  // held as 9.99499999...
                      ScientificCase{9.9951, "1,00E+1"}, ScientificCase{-2.5, "-2,50E+0"},
                      ScientificCase{1.23e-12, "1,23E-12"}, ScientificCase{0.0, "0,00E+0"}));

TEST(FormatScientific, UsesTheGivenSeparator) {
    EXPECT_EQ(FormatScientific(8250000.0, 3, '.'), "8.25E+6");
}

TEST(FormatScientific, OneDigitHasNoSeparator) {
    EXPECT_EQ(FormatScientific(8250000.0, 1, ','), "8E+6");
}

TEST(RoundSignificant, CarryIntoANewLeadingDigit) {
    const RoundedDecimal r = RoundSignificant(99.96, 3);
    EXPECT_EQ(r.digits, "100");
    EXPECT_EQ(r.exponent, 3);
    EXPECT_FALSE(r.negative);
}

TEST(RoundSignificant, LooksAtTheExactExpansionNotAShortOne) {
    // 0.1 + 0.2 is held as 0.3000000000000000444..., 2.675
    // as 2.67499999999999982236431605997495353221893310546875.
    EXPECT_EQ(RoundSignificant(0.1 + 0.2, 17).digits, "30000000000000004");
    EXPECT_EQ(RoundSignificant(2.675, 3).digits, "267");
    EXPECT_EQ(RoundSignificant(2.675, 50).digits,
              "26749999999999998223643160599749535322189331054688");
}

}  // namespace
}  // namespace vantrel
