/*
 * Checks the texts of FormatScientific and the decimal rounding of RoundSignificant. The
 * formatting tests compare literal texts; the rounding tests first fix a few digit strings by
 * hand, then hold RoundSignificant to RoundSignificantByExpansion, which works from the full
 * decimal expansion. ExpectSameRounding makes that comparison for a list of awkward values and for
 * a sweep over binary exponents and short decimals. The values given to it must be finite and
 * non-zero, as the rounding requires.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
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
    // 99.96 is held slightly low, so its first four digits are 9995. The final 5 turns 999 into
    // 1000, which is cut back to the three digits 100 while the exponent goes from 2 to 3: 0.100 x
    // 10^3.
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
    // Fifty digits are more than the 17 the integer way takes, so this goes through the expansion.
    // Its 51st and last digit is a 5, which lifts the 50th from 7 to 8.
    EXPECT_EQ(RoundSignificant(2.675, 50).digits,
              "26749999999999998223643160599749535322189331054688");
}

void ExpectSameRounding(double x, int n) {
    const RoundedDecimal fast = RoundSignificant(x, n);
    const RoundedDecimal whole = RoundSignificantByExpansion(x, n);
    EXPECT_EQ(fast.digits, whole.digits) << x << " to " << n << " digits";
    EXPECT_EQ(fast.exponent, whole.exponent) << x << " to " << n << " digits";
    EXPECT_EQ(fast.negative, whole.negative) << x << " to " << n << " digits";
}

TEST(RoundSignificant, AgreesWithTheWholeExpansion) {
    // Next to powers of ten (where log10 misses the leading digit), halves, carries, the ends of
    // the integer way's range and far beyond them, subnormals.
    const double awkward[] = {1.0,
                              10.0,
                              1e22,
                              1e23,
                              std::nextafter(1000.0, 0.0),
                              std::nextafter(1000.0, 2000.0),
                              std::nextafter(1e15, 0.0),
                              0.001,
                              std::nextafter(0.001, 0.0),
                              4.125,
                              2.675,
                              9.995,
                              99.96,
                              0.1 + 0.2,
                              8250000.0,
                              1.96695327758789,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::denorm_min(),
                              1e-300,
                              1e-20,
                              1.7e38,
                              3.4e38,
                              std::ldexp(1.0, 74),
                              std::ldexp(1.0, 127),
                              std::ldexp(1.0, -100)};
    for (const double x : awkward) {
        // Going to 20 crosses the limit of 17 digits, above which RoundSignificant itself uses the
        // expansion. Small values cross over sooner: 1e-20 needs a factor of 10^(n + 21) and the
        // integer way stops at 10^22, so only n = 1 stays with it.
        for (int n = 1; n <= 20; ++n) {
            ExpectSameRounding(x, n);
            ExpectSameRounding(-x, n);
        }
    }
}

TEST(RoundSignificant, AgreesWithTheWholeExpansionOverEveryMagnitude) {
    // Random mantissas at every binary exponent, and values of few decimal digits (exact halves
    // and the digits just below them), at each number of digits.
    std::mt19937_64 random(25);
    // The step of 3 from -1074 lands exactly on 1023, so both ends of the double range are
    // reached.
    for (int e = -1074; e <= 1023; e += 3) {
        for (int i = 0; i < 4; ++i) {
            // The top 52 random bits over 2^52 give a fraction in [0, 1), so the factor lies in
            // [1, 2): x cannot become zero at e = -1074 or infinite at e = 1023.
            const double x = std::ldexp(1.0 + static_cast<double>(random() >> 12) / 0x1p52, e);
            ExpectSameRounding(x, 1 + static_cast<int>(random() % 18));
        }
    }
    for (std::int64_t digits = 1; digits < 60000; digits += 7) {
        for (const double scale : {1.0, 1e-3, 1e-6, 1e4, 1e12}) {
            ExpectSameRounding(static_cast<double>(digits) * scale,
                               1 + static_cast<int>(digits % 6));
            // At scale 1 this gives exact halves: 148.5 has the first four digits 1485 and rounds
            // to 149.
            ExpectSameRounding(static_cast<double>(digits) * scale + 0.5, 3);
        }
    }
}

}  // namespace
}  // namespace vantrel
