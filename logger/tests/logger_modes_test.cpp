// Mode boxes and the polling period on the whole program.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "logger/tests/logger_rig.h"

namespace vantrel::test {
namespace {

// The mode frame the program must send: {2, sequence, mode, 0, 0, 0, 0, checksum}.
CommandFrame ModeFrame(std::uint8_t sequence, std::uint8_t mode) {
    return Framed({2, sequence, mode, 0, 0, 0, 0, 0});
}

class LoggerModeClicks : public ::testing::Test {
  protected:
    LoggerModeClicks() {
        rig.plugIn();
        start = rig.sentCount();
    }
    // The frames the last clicks sent.
    std::vector<CommandFrame> sent() const { return rig.sentFrom(start); }

    LoggerRig rig;
    std::size_t start = 0;
};

TEST_F(LoggerModeClicks, PeakOnAndOff) {
    rig.window.QXLogger_Peak.click();
    rig.window.QXLogger_Peak.click();
    EXPECT_EQ(sent(), (std::vector<CommandFrame>{ModeFrame(9, 4), ModeFrame(10, 0)}));
    EXPECT_EQ(rig.state().Logger_ModeFrame, ModeFrame(10, 0)) << "the frame keeps its bytes";
}

TEST_F(LoggerModeClicks, EachBoxDrivesItsOwnBit) {
    struct Case {
        FakeCheckBox* box;
        std::uint8_t afterCheck, afterUncheck;
    };
    FakeWindow& w = rig.window;
    // The mode byte starts at 0 and every box at unchecked; check, then uncheck, each box.
    const Case cases[] = {
        {&w.QXLogger_10bit, 0, 2}, {&w.QXLogger_8bit, 2, 0}, {&w.QXLogger_Peak, 4, 0},
        {&w.QXLogger_CH1, 0, 1},   {&w.QXLogger_CH2, 1, 0},
    };
    std::uint8_t seq = 8;
    for (const Case& c : cases) {
        const std::size_t before = rig.sentCount();
        c.box->click();
        c.box->click();
        const auto s1 = ++seq;
        const auto s2 = ++seq;
        EXPECT_EQ(rig.sentFrom(before), (std::vector<CommandFrame>{ModeFrame(s1, c.afterCheck),
                                                                   ModeFrame(s2, c.afterUncheck)}));
    }
}

TEST_F(LoggerModeClicks, ClickChangesOnlyTheClickedBit) {
    rig.window.QXLogger_Peak.click();  // 4
    rig.window.QXLogger_8bit.click();  // 6
    rig.window.QXLogger_CH1.click();   // checked: bit 0 clear, 6
    rig.window.QXLogger_CH1.click();   // unchecked: bit 0 set, 7
    EXPECT_EQ(sent(), (std::vector<CommandFrame>{ModeFrame(9, 4), ModeFrame(10, 6),
                                                 ModeFrame(11, 6), ModeFrame(12, 7)}));
    EXPECT_FALSE(rig.window.QXLogger_CH2.checked()) << "the other box of the pair stays";
}

TEST_F(LoggerModeClicks, FiltrMinMaxResendsTheModeWithInputTwoFromCH2) {
    rig.window.QXLogger_8bit.click();  // 2
    rig.window.QXLogger_Peak.click();  // 6
    rig.window.QXLogger_CH2.click();   // checked: 7
    const std::size_t before = rig.sentCount();
    rig.window.FiltrMinMax.click();
    EXPECT_EQ(rig.sentFrom(before), std::vector<CommandFrame>{ModeFrame(12, 7)});

    // CH2 unchecked while bit 0 is set (by unchecking CH1): the click clears bit 0.
    rig.window.QXLogger_CH2.click();  // unchecked: 6
    rig.window.QXLogger_CH1.click();  // checked: 6
    rig.window.QXLogger_CH1.click();  // unchecked: 7
    ASSERT_EQ(rig.state().Logger_ModeByte, 7);
    const std::size_t later = rig.sentCount();
    rig.window.FiltrMinMax.click();
    EXPECT_EQ(rig.sentFrom(later), std::vector<CommandFrame>{ModeFrame(16, 6)});
}

TEST(LoggerModeClicksWithoutLogger, ChangeOnlyTheBoxes) {
    LoggerRig rig;
    FakeWindow& w = rig.window;
    for (FakeCheckBox* box : {&w.QXLogger_10bit, &w.QXLogger_8bit, &w.QXLogger_Peak,
                              &w.QXLogger_CH1, &w.QXLogger_CH2, &w.FiltrMinMax}) {
        box->click();
        EXPECT_TRUE(box->checked());
    }
    EXPECT_EQ(rig.state().Logger_ModeByte, 0);
    EXPECT_EQ(rig.state().Logger_ModeFrame, CommandFrame{});
    EXPECT_EQ(rig.sequence(), 0);
    EXPECT_TRUE(rig.device->sent.empty());
}

TEST_F(LoggerModeClicks, AFailedModeWriteIsNotNoticed) {
    rig.device->failTransfers = true;
    rig.window.QXLogger_Peak.click();
    rig.device->failTransfers = false;
    EXPECT_EQ(rig.state().Logger_ModeByte, 4);
    EXPECT_EQ(rig.sequence(), 9) << "the number was taken all the same";
    // The next report sets the box back to what the instrument does.
    rig.poll(Measurement(0x18, 0, 0, 0, 0));
    EXPECT_FALSE(rig.window.QXLogger_Peak.checked());
    EXPECT_EQ(rig.state().Logger_ModeByte, 0);
}

TEST(LoggerPollingPeriod, FollowsThePeriodBox) {
    LoggerRig rig;
    rig.window.Logger_Period_JvSpinEdit.setValue(10);
    EXPECT_EQ(rig.window.QXLogger_MainTimer.interval(), 10);
    EXPECT_FALSE(rig.window.QXLogger_MainTimer.enabled()) << "the enabled state is not touched";
    rig.window.Logger_Period_JvSpinEdit.setValue(1000);
    EXPECT_EQ(rig.window.QXLogger_MainTimer.interval(), 1000);

    // A FiltrN change re-applies the period, nothing else.
    rig.window.QXLogger_MainTimer.setInterval(77);
    rig.window.FiltrN.setValue(20);
    EXPECT_EQ(rig.window.QXLogger_MainTimer.interval(), 1000);
}

// The box keeps its value within its range (as the window's box does), so a number set outside
// it polls at the nearest bound; the interval never leaves the box's range.
TEST(LoggerPollingPeriod, ANumberOutsideTheBoxRangePollsAtTheNearestBound) {
    LoggerRig rig;
    rig.window.Logger_Period_JvSpinEdit.setValue(50);
    const std::pair<int, int> cases[] = {{0, 10}, {-3, 10},     {5, 10},
                                         {9, 10}, {1001, 1000}, {100000, 1000}};
    for (const auto& [typed, interval] : cases) {
        rig.window.Logger_Period_JvSpinEdit.setValue(typed);
        EXPECT_EQ(rig.window.QXLogger_MainTimer.interval(), interval) << typed;
    }
    rig.window.Logger_Period_JvSpinEdit.setValue(500);
    EXPECT_EQ(rig.window.QXLogger_MainTimer.interval(), 500);
}

// FiltrN keeps its value within 3..100 (as the window's box does): a number set outside the
// range filters over the nearest bound, and the filter reads the box afresh at every step.
TEST(LoggerFilterLength, FollowsTheBoxWhichKeepsItWithinItsRange) {
    LoggerRig rig;
    rig.plugIn();
    rig.window.FiltrN.setValue(20);
    rig.poll(Measurement(24, 0x00, 0x02, 0, 0), 15);
    EXPECT_EQ(rig.state().Logger_FilterLength, 20);
    EXPECT_EQ(rig.state().Logger_FilterIndex, 15);
    const std::pair<int, int> cases[] = {{1, 3}, {2, 3}, {0, 3}, {-1, 3}, {101, 100}, {200, 100}};
    for (const auto& [typed, length] : cases) {
        rig.window.FiltrN.setValue(typed);
        rig.poll(Measurement(24, 0x00, 0x02, 0, 0));
        EXPECT_EQ(rig.state().Logger_FilterLength, length) << typed;
    }
    // Four steps at length 3 from index 15 wrap to 1, then two at length 100: index 3.
    EXPECT_EQ(rig.state().Logger_FilterIndex, 3);
    rig.window.FiltrN.setValue(3);
    rig.poll(Measurement(24, 0x00, 0x02, 0, 0));
    EXPECT_EQ(rig.state().Logger_FilterLength, 3);
    EXPECT_EQ(rig.state().Logger_FilterIndex, 1);
    rig.window.FiltrMinMax.setChecked(true);
    rig.poll(Measurement(24, 0x00, 0x04, 0, 0));  // 1024: 7.5315 V beside two of 3.76575 V
    EXPECT_EQ(rig.state().Logger_Average_CH1, 3.76575f) << "min and max left out";
}

}  // namespace
}  // namespace vantrel::test
