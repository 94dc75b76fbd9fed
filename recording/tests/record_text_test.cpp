/*
 * Checks the text pieces of a recording against tables of exact strings: the file name, the date
 * and time stamp, and decimal numbers. Each test walks its table and compares whole strings, so a
 * change of padding, field order or separator shows up as a failed case.
 */
#include <gtest/gtest.h>

#include "recording/record_text.h"

namespace vantrel {
namespace {

// A suffix of 1 stands for the plain name. From 2 on, the number is expected after a dash and
// before the extension, as in "-2.csv".
struct NameCase {
    char prefix;
    LocalDate date;
    LocalTime time;
    int suffix;
    const char* name;
};

TEST(RecordFileName, PrefixDateTimeWithoutSeparators) {
    const NameCase cases[] = {
        {'v', {2012, 9, 15}, {17, 25, 46, 0}, 1, "v15092012172546.csv"},
        {'f', {2013, 3, 5}, {9, 5, 7, 0}, 1, "f05032013090507.csv"},
        {'v', {2013, 1, 1}, {0, 0, 0, 0}, 1, "v01012013000000.csv"},
        {'v', {2012, 12, 31}, {23, 59, 59, 999}, 1, "v31122012235959.csv"},
        {'f', {2012, 9, 15}, {17, 25, 46, 0}, 1, "f15092012172546.csv"},
        // The milliseconds never reach the name.
        {'v', {2012, 9, 15}, {17, 25, 46, 731}, 1, "v15092012172546.csv"},
        // Numbered names for a name already taken.
        {'v', {2012, 9, 15}, {17, 25, 46, 0}, 2, "v15092012172546-2.csv"},
        {'f', {2012, 9, 15}, {17, 25, 46, 0}, 12, "f15092012172546-12.csv"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(RecordFileName(c.prefix, c.date, c.time, c.suffix), c.name) << c.name;
    }
}

struct StampCase {
    LocalDate date;
    LocalTime time;
    const char* stamp;
};

TEST(RecordTimeStamp, PaddedDateAndTimeEachEndedBySemicolon) {
    const StampCase cases[] = {
        {{2013, 3, 5}, {9, 7, 3, 45}, "05032013;090703045;"},
        {{2013, 3, 5}, {9, 7, 3, 5}, "05032013;090703005;"},
        {{2013, 3, 5}, {9, 7, 3, 50}, "05032013;090703050;"},
        {{2013, 3, 5}, {9, 7, 3, 500}, "05032013;090703500;"},
        {{2013, 3, 5}, {9, 7, 7, 0}, "05032013;090707000;"},
        {{2013, 3, 5}, {0, 7, 3, 0}, "05032013;000703000;"},
        {{2014, 1, 1}, {0, 0, 0, 7}, "01012014;000000007;"},
        {{2012, 12, 31}, {23, 59, 59, 999}, "31122012;235959999;"},
    };
    for (const StampCase& c : cases) {
        // The "x" already in the string shows that the stamp is appended and what was there is
        // kept.
        std::string out = "x";
        AppendTimeStamp(out, c.date, c.time);
        EXPECT_EQ(out, std::string("x") + c.stamp);
        // 20 is 1 for the "x", 8 date digits, 9 time digits down to the milliseconds, and 2
        // semicolons.
        EXPECT_EQ(out.size(), 20u);
    }
}

TEST(RecordDecimal, SignOnlyWhenNegativeAndNoLeadingZeros) {
    // The last two values are the ends of the 32-bit signed range; the LL suffix gives the
    // negative one a 64-bit type before the minus is applied.
    const std::pair<long long, const char*> cases[] = {{0, "0"},
                                                       {1000, "1000"},
                                                       {-19000, "-19000"},
                                                       {2147483647, "2147483647"},
                                                       {-2147483648LL, "-2147483648"}};
    for (const auto& [value, text] : cases) {
        std::string out;
        AppendDecimal(out, value);
        EXPECT_EQ(out, text);
    }
}

}  // namespace
}  // namespace vantrel
