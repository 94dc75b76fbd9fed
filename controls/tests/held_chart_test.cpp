// The hold of a chart and the cursor readout's events, on a fake screen.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "controls/chart_viewer.h"
#include "controls/fake_controls.h"
#include "controls/held_chart.h"

namespace vantrel {
namespace {

// What a program does to a chart: a sweep of `width` points per series, cleared when full, with
// series 0 and 1 fed and series 2 a marker drawn once.
struct SweepingProgram {
    Chart& chart;
    int width;
    double next = 0.0;

    // The clear comes before the add, so a full sweep stays visible until the next step. With
    // width 10, the tenth step leaves 10 points and the eleventh clears them and leaves 1. The
    // count of series 0 decides for both series, which works because each step adds one point to
    // each.
    void step() {
        if (chart.series(0).count() >= width) {
            chart.series(0).clear();
            chart.series(1).clear();
        }
        chart.series(0).add(next);
        chart.series(1).add(-next);
        // The value keeps rising across sweeps, so points from different sweeps differ and a stale
        // one on the screen shows up in a comparison.
        next += 1.0;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            step();
        }
    }
};

struct HoldCase {
    const char* name;
    int before;  // steps before the hold
    int during;  // steps while held
};

void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << c.name << ": " << c.before << " steps before the hold, " << c.during << " while held";
}

class HoldCases : public ::testing::TestWithParam<HoldCase> {};

// Runs the same program on a held chart and on a plain reference chart, step for step. During the
// hold the screen must equal its snapshot; after the release it must equal the reference, which
// was not held at all.
TEST_P(HoldCases, ScreenStaysWhileTheProgramGoesOnAndCatchesUpOnRelease) {
    const HoldCase c = GetParam();
    FakeChart screen(3), reference(3);
    HeldChart held(screen, {0, 1});
    SweepingProgram program{held, 10}, unheld{reference, 10};
    held.series(2).add(5.0);
    program.steps(c.before);
    unheld.steps(c.before);

    held.setHeld(true);
    // These are copies, not references: a reference would follow the screen and the comparison
    // below could not fail.
    const std::vector<double> frozen0 = screen.series(0).points;
    const std::vector<double> frozen1 = screen.series(1).points;
    program.steps(c.during);
    unheld.steps(c.during);
    // Series 2 was not listed for holding, so its clear and add must reach the screen in the
    // middle of the hold.
    held.series(2).clear();
    held.series(2).add(6.0);

    EXPECT_EQ(screen.series(0).points, frozen0);
    EXPECT_EQ(screen.series(1).points, frozen1);
    EXPECT_EQ(screen.series(2).points, std::vector<double>{6.0}) << "a marker is not held";
    EXPECT_EQ(held.series(0).count(), reference.series(0).count()) << "the program's series go on";
    for (int x = 0; x < static_cast<int>(frozen0.size()); ++x) {
        EXPECT_EQ(held.shownValue(0, x), frozen0[static_cast<std::size_t>(x)]) << x;
    }
    // One past the last frozen point must read as nothing, even when the program's own series has
    // grown beyond it. With an empty snapshot the loop above does not run and this checks x = 0.
    EXPECT_EQ(held.shownValue(0, static_cast<int>(frozen0.size())), std::nullopt);

    held.setHeld(false);
    EXPECT_EQ(screen.series(0).points, reference.series(0).points);
    EXPECT_EQ(screen.series(1).points, reference.series(1).points);
    EXPECT_EQ(held.shownCount(0), reference.series(0).count());
    // And it keeps running as if never held.
    program.steps(7);
    // Further steps would expose a series left in its held state, since their points would not
    // reach the screen.
    unheld.steps(7);
    EXPECT_EQ(screen.series(0).points, reference.series(0).points);
}

// The sweep width is 10, so the sums decide what happens during the hold. 2 + 5 = 7 steps stay
// below it; 6 + 7 = 13 clear once and leave 3 points; 3 + 37 = 40 clear three times and end with
// 10. With 10 + 1 the very first held step clears.
INSTANTIATE_TEST_SUITE_P(Table, HoldCases,
                         ::testing::Values(HoldCase{"EmptyHeldEmpty", 0, 0},
                                           HoldCase{"NothingArrives", 4, 0},
                                           HoldCase{"GrowsWithoutSweep", 2, 5},
                                           HoldCase{"SweepsOnce", 6, 7},
                                           HoldCase{"SweepsOftenAndEndsFull", 3, 37},
                                           HoldCase{"HeldOnAFullScreen", 10, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(HeldChart, AReleaseWithNothingNewTouchesNothing) {
    FakeChart screen(1);
    HeldChart held(screen, {0});
    held.series(0).add(1.0);
    held.setHeld(true);
    held.setHeld(true);  // already held: nothing
    held.setHeld(false);
    // No clear and a single point show that the release did not redraw what was already there.
    EXPECT_EQ(screen.series(0).clears, 0);
    EXPECT_EQ(screen.series(0).points, std::vector<double>{1.0});
}

TEST(HeldChart, CompanionsFollowTheirPointsThroughHoldAndClear) {
    FakeChart screen(1);
    HeldChart held(screen, {0});
    double frequency = 1000.0;
    held.setCompanion(0, [&] { return frequency; });
    held.series(0).add(1.0);
    frequency = 2000.0;
    held.series(0).add(0.0);
    held.setHeld(true);
    // The clear moves the points with 1000 and 2000 into the frozen copy. The next point becomes
    // index 0 of the program's series with 3000, but index 0 on the screen must still read 1000
    // until the release.
    held.series(0).clear();
    frequency = 3000.0;
    held.series(0).add(1.0);
    EXPECT_EQ(held.shownCompanion(0, 0), 1000.0);
    EXPECT_EQ(held.shownCompanion(0, 1), 2000.0);
    EXPECT_EQ(held.shownValue(0, 1), 0.0);
    held.setHeld(false);
    EXPECT_EQ(held.shownCompanion(0, 0), 3000.0);
    EXPECT_EQ(held.shownCompanion(0, 1), std::nullopt);
}

TEST(HeldChart, OnlySeriesThatAreHeldCanBeRead) {
    FakeChart screen(2);
    HeldChart held(screen, {0});
    // The point does reach the screen, but a series that passes straight through stores nothing to
    // read back.
    held.series(1).add(4.0);
    EXPECT_EQ(held.shownValue(1, 0), std::nullopt);
    EXPECT_EQ(held.shownValue(7, 0), std::nullopt);
    EXPECT_EQ(held.shownValue(0, -1), std::nullopt);
    EXPECT_THROW(held.setCompanion(1, [] { return 0.0; }), std::out_of_range);
    // Two series have the indexes 0 and 1, so 2 is the first that must be refused.
    EXPECT_THROW(HeldChart(screen, {2}), std::out_of_range);
}

// The cursor lines of a viewer under test: the point, and the value shown there.
std::vector<std::string> linesOf(const HeldChart& chart, int x) {
    const std::optional<double> v = chart.shownValue(0, x);
    // The cast cuts the value to a whole number, and a dash stands where the series shows no
    // point.
    return {"x=" + std::to_string(x), v ? std::to_string(static_cast<int>(*v)) : "—"};
}

TEST(ChartViewer, HoldToggleHoldsReleasesAndShowsIt) {
    FakeChart screen(1);
    HeldChart held(screen, {0});
    ChartViewer viewer(held, 10, linesOf);
    // The toggle starts at the screen and reaches the viewer through the handler that HeldChart
    // passes on, so the test does not call the viewer itself.
    screen.toggleHold();
    EXPECT_TRUE(held.held());
    EXPECT_TRUE(screen.shownHeld);
    held.series(0).add(3.0);
    EXPECT_TRUE(screen.series(0).points.empty());
    screen.toggleHold();
    EXPECT_FALSE(held.held());
    EXPECT_FALSE(screen.shownHeld);
    EXPECT_EQ(screen.series(0).points, std::vector<double>{3.0});
}

TEST(ChartViewer, CursorFollowsTheMouseAndGoesWithIt) {
    FakeChart screen(1);
    HeldChart held(screen, {0});
    ChartViewer viewer(held, 10, linesOf);
    held.series(0).add(7.0);
    EXPECT_EQ(screen.cursorShows, 0) << "nothing is formed while the mouse is away";

    screen.moveMouse(0.4);
    EXPECT_TRUE(screen.cursorShown);
    // The cursor line stays at the mouse's own 0.4, while the text belongs to the nearest point,
    // 0.
    EXPECT_EQ(screen.cursorX, 0.4);
    EXPECT_EQ(screen.cursorLines, (std::vector<std::string>{"x=0", "7"}));
    screen.moveMouse(1.2);
    EXPECT_EQ(screen.cursorLines, (std::vector<std::string>{"x=1", "—"}));
    held.series(0).add(8.0);  // a point arrives under the resting mouse
    EXPECT_EQ(screen.cursorLines, (std::vector<std::string>{"x=1", "8"}));

    screen.leaveMouse();
    EXPECT_FALSE(screen.cursorShown);
    // The count is taken after the mouse has left, so a point added now must not form the cursor
    // lines again.
    const int shows = screen.cursorShows;
    held.series(0).add(9.0);
    EXPECT_EQ(screen.cursorShows, shows);
    EXPECT_EQ(screen.series(0).points, (std::vector<double>{7.0, 8.0, 9.0}))
        << "the cursor never changes the series";
}

TEST(ChartViewer, MousePositionsTakeTheNearestPointWithinTheAxis) {
    FakeChart screen(1);
    HeldChart held(screen, {0});
    const ChartViewer viewer(held, 1000, linesOf);
    struct Case {
        double x;
        int point;
    };
    // Halves round up, so 0.49 gives 0 and 0.5 gives 1. A width of 1000 makes 999 the last point:
    // 1200 is brought back to it, and -3 goes to 0.
    for (const Case c : {Case{0.0, 0}, Case{0.49, 0}, Case{0.5, 1}, Case{998.6, 999},
                         Case{999.4, 999}, Case{1200.0, 999}, Case{-3.0, 0}}) {
        EXPECT_EQ(viewer.pointAt(c.x), c.point) << c.x;
    }
}

}  // namespace
}  // namespace vantrel
