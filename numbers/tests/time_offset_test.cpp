/*
 * Checks TimeOffsetText over a table of offsets on both sides of the switch to seconds at 1000 ms,
 * with either sign.
 */
#include <gtest/gtest.h>

#include <string>

#include "numbers/time_offset.h"

namespace vantrel {
namespace {

TEST(TimeOffsetText, MillisecondsBelowASecondSecondsWithThreeDecimalsFromOne) {
    struct Case {
        long long ms;
        char separator;
        const char* expected;
    };
    // 1005 shows that the fraction keeps its leading zeros, 99000000 that long offsets stay in
    // seconds.
    for (const Case c :
         {Case{0, ',', "0 мс"}, Case{10, ',', "10 мс"}, Case{999, ',', "999 мс"},
          Case{1000, ',', "1,000 с"}, Case{1005, '.', "1.005 с"}, Case{24950, ',', "24,950 с"},
          Case{499000, ',', "499,000 с"}, Case{99000000, ',', "99000,000 с"},
          Case{-20, ',', "-20 мс"}, Case{-1500, ',', "-1,500 с"}}) {
        EXPECT_EQ(TimeOffsetText(c.ms, c.separator), c.expected) << c.ms;
    }
}

}  // namespace
}  // namespace vantrel
