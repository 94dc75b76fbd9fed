#include <gtest/gtest.h>

#include <set>
#include <string>

#include "controls/window_control_list.h"
#include "controls/window_layout.h"

namespace vantrel {
namespace {

struct Listed {
    const char* name;
    ControlKind kind;
};

constexpr Listed kListed[] = {
#define VANTREL_LISTED(Kind, name) {#name, KindOf<Kind>()},
    VANTREL_WINDOW_CONTROLS(VANTREL_LISTED)
#undef VANTREL_LISTED
};

// Every control the behaviour uses has a layout entry of its kind: a line added to the list
// without its entry (or with the wrong kind) fails here rather than when a window is built.
TEST(WindowControlList, EveryListedControlHasALayoutEntryOfItsKind) {
    for (const Listed& c : kListed) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_THROW(LayoutOf(c.name));
        EXPECT_EQ(LayoutOf(c.name).kind, c.kind);
    }
}

TEST(WindowControlList, NamesAreUniqueInTheListAndTheLayout) {
    std::set<std::string> listed;
    for (const Listed& c : kListed) {
        EXPECT_TRUE(listed.insert(c.name).second) << c.name;
    }
    std::set<std::string> laidOut;
    for (const ControlLayout& c : MainWindowLayout()) {
        EXPECT_TRUE(laidOut.insert(std::string(c.name)).second) << c.name;
    }
}

// Only the listed controls reach the behaviour; a timer or a chart outside the list would be
// built and never used.
TEST(WindowControlList, EveryTimerAndChartOfTheLayoutIsListed) {
    std::set<std::string> listed;
    for (const Listed& c : kListed) {
        listed.insert(c.name);
    }
    for (const ControlLayout& c : MainWindowLayout()) {
        if (c.kind == ControlKind::Timer || c.kind == ControlKind::Chart) {
            EXPECT_TRUE(listed.count(std::string(c.name))) << c.name;
        }
    }
}

TEST(WindowLayout, TimersAndChartsCarryTheirValuesAtStart) {
    struct Case {
        const char* name;
        int interval;
        bool enabled;
    };
    for (const Case& t :
         {Case{"QXLogger_MainTimer", 50, false}, Case{"QXFrequencyMeter_Timer", 50, false},
          Case{"QXLogger_ValueTimer", 500, true}, Case{"BeepTimer", 1000, true}}) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(LayoutOf(t.name).interval, t.interval);
        EXPECT_EQ(LayoutOf(t.name).enabled, t.enabled);
    }
    EXPECT_EQ(LayoutOf("QXLogger_OSC").seriesCount, 4);
    EXPECT_EQ(LayoutOf("AnalisatorChart").seriesCount, 1);
}

}  // namespace
}  // namespace vantrel
