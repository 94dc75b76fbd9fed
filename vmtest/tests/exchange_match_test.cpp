/*
 * Runs Skipped over a table of report lists, wire against got. The expected result is the number
 * of wire reports left out of got, or -1 when got is not an in-order subsequence of wire:
 * {1},{2},{3} against {1},{3} gives 1.
 */
#include "vmtest/exchange_match.h"

#include <gtest/gtest.h>

namespace vantrel::vmtest {
namespace {

TEST(Skipped, CountsTheWireReportsTheProgramNeverGotAndRefusesAnyOtherDifference) {
    struct Case {
        const char* what;
        Reports wire, got;
        int skipped;
    };
    const Case cases[] = {
        {"all got", {{1}, {2}, {3}}, {{1}, {2}, {3}}, 0},
        {"none on either side", {}, {}, 0},
        {"one dropped in the middle", {{1}, {2}, {3}}, {{1}, {3}}, 1},
        {"the last two dropped", {{1}, {2}, {3}}, {{1}}, 2},
        {"a repeated answer, one of them dropped", {{1}, {1}, {2}}, {{1}, {2}}, 1},
        {"a report that never went over the wire", {{1}, {2}}, {{1}, {4}}, -1},
        {"out of order", {{1}, {2}}, {{2}, {1}}, -1},
        {"more got than sent", {{1}}, {{1}, {1}}, -1},
        {"a byte differs", {{1, 2}}, {{1, 3}}, -1},
    };
    for (const Case& t : cases) {
        // EXPECT_EQ lets later rows run after a failure, and t.what names the failing row.
        EXPECT_EQ(Skipped(t.wire, t.got), t.skipped) << t.what;
    }
}

}  // namespace
}  // namespace vantrel::vmtest
