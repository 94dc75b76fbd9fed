/*
 * Holds ParseWholeNumber to its contract through one table of texts and expected results. The
 * single parameterised test compares the optionals directly, so a refused text has to give nullopt
 * and an accepted one its exact value. The rows go from plain decimals through the 32-bit limits
 * and hexadecimal to texts that must be refused.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "numbers/parse_int.h"

namespace vantrel {
namespace {

struct WholeCase {
    // A std::string and not a const char*, so that the row with an embedded NUL keeps both its
    // characters; a C string would end after the "1" and parse as 1.
    std::string text;
    std::optional<std::int32_t> expected;  // nullopt: does not parse
};

void PrintTo(const WholeCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParseWholeNumberCases : public ::testing::TestWithParam<WholeCase> {};

TEST_P(ParseWholeNumberCases, GivesValueOrNothing) {
    EXPECT_EQ(ParseWholeNumber(GetParam().text), GetParam().expected);
}

// The lowest value is spelled -2147483647 - 1 because 2147483648 by itself does not fit a 32-bit
// int. Hexadecimal digits are counted with their leading zeros: "$000000001" has nine and is
// refused although its value would be 1. "-$FFFFFFFF" negates -1 and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseWholeNumberCases,
    ::testing::Values(
        // Decimal, with blanks and signs.
        WholeCase{"0", 0}, WholeCase{"1000", 1000}, WholeCase{"  42", 42}, WholeCase{"\t7", 7},
        WholeCase{"+15", 15}, WholeCase{"-15", -15}, WholeCase{" -0", 0}, WholeCase{"000123", 123},
        // The signed 32-bit range and one past each end.
        WholeCase{"2147483647", 2147483647}, WholeCase{"-2147483648", -2147483647 - 1},
        WholeCase{"2147483648", std::nullopt}, WholeCase{"-2147483649", std::nullopt},
        WholeCase{"99999999999999999999", std::nullopt},
        // Hexadecimal after each prefix, either case of digits.
        WholeCase{"$FF", 255}, WholeCase{"$ff", 255}, WholeCase{"x10", 16}, WholeCase{"X10", 16},
        WholeCase{"0x1f", 31}, WholeCase{"0X1F", 31}, WholeCase{" -$10", -16},
        WholeCase{"+0x7FFFFFFF", 2147483647},
        // Eight digits are a two's complement; a ninth does not parse.
        WholeCase{"$FFFFFFFF", -1}, WholeCase{"$80000000", -2147483647 - 1},
        WholeCase{"-$80000000", -2147483647 - 1}, WholeCase{"-$FFFFFFFF", 1},
        WholeCase{"$100000000", std::nullopt}, WholeCase{"$000000001", std::nullopt},
        // Not whole numbers.
        WholeCase{"", std::nullopt}, WholeCase{"   ", std::nullopt}, WholeCase{"-", std::nullopt},
        WholeCase{"+", std::nullopt}, WholeCase{"$", std::nullopt}, WholeCase{"0x", std::nullopt},
        WholeCase{"x", std::nullopt}, WholeCase{"12a", std::nullopt},
        WholeCase{"1 000", std::nullopt}, WholeCase{"1000 ", std::nullopt},
        WholeCase{"- 5", std::nullopt}, WholeCase{"--5", std::nullopt},
        WholeCase{"+-5", std::nullopt}, WholeCase{"1,5", std::nullopt},
        WholeCase{"1.5", std::nullopt}, WholeCase{"1e3", std::nullopt},
        WholeCase{"$G1", std::nullopt}, WholeCase{"$0x1", std::nullopt},
        WholeCase{"0x-1", std::nullopt}, WholeCase{"h10", std::nullopt},
        WholeCase{"10h", std::nullopt}, WholeCase{std::string("1\0", 2), std::nullopt},
        WholeCase{"\xd0\x9f", std::nullopt}));

}  // namespace
}  // namespace vantrel
