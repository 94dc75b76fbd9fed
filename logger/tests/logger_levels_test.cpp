// Level markers, alarm types and beeps on the whole program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logger/tests/logger_rig.h"

namespace vantrel::test {
namespace {

// True only for a full line of 1000 points, each exactly at the level. The levels used here, such
// as 3.5 and -0.25, are exact in binary, so comparing with != is sound even though the level is
// kept as a float.
bool IsLine(const FakeSeries& s, double level) {
    if (s.points.size() != 1000u) {
        return false;
    }
    for (double y : s.points) {
        if (y != level) {
            return false;
        }
    }
    return true;
}

// The parameter is the decimal separator; the initial texts and typed levels must parse with
// either one.
class LoggerBothLocales : public ::testing::TestWithParam<char> {};

TEST_P(LoggerBothLocales, MarkersAreDrawnAtStart) {
    LoggerRig rig(GetParam());
    EXPECT_TRUE(IsLine(rig.marker(1), 5.0));
    EXPECT_TRUE(IsLine(rig.marker(2), 2.5));
    EXPECT_FALSE(rig.window.QXLogger_LevelEdit_CH1.textInvalid());
    EXPECT_FALSE(rig.window.QXLogger_LevelEdit_CH2.textInvalid());
    EXPECT_FALSE(rig.window.QXLogger_CalibrateEdit.textInvalid());
    EXPECT_EQ(rig.state().Logger_Level_CH1, 5.0f);
    EXPECT_EQ(rig.state().Logger_Level_CH2, 2.5f);
    // The markers come from the level boxes alone and are there before a logger is attached, while
    // the trace waits for samples.
    EXPECT_TRUE(rig.trace(1).points.empty());
}

TEST_P(LoggerBothLocales, TypedLevelMovesItsMarkerOnly) {
    const char sep = GetParam();
    LoggerRig rig(sep);
    rig.window.QXLogger_LevelEdit_CH1.setText(std::string("3") + sep + "5");
    EXPECT_TRUE(IsLine(rig.marker(1), 3.5));
    EXPECT_TRUE(IsLine(rig.marker(2), 2.5));
    EXPECT_EQ(rig.state().Logger_Level_CH1, 3.5f);
    rig.window.QXLogger_LevelEdit_CH2.setText(std::string("-0") + sep + "25");
    EXPECT_TRUE(IsLine(rig.marker(2), -0.25));
    EXPECT_EQ(rig.state().Logger_Level_CH2, -0.25f);
}

INSTANTIATE_TEST_SUITE_P(Separators, LoggerBothLocales, ::testing::Values(',', '.'));

TEST(LoggerLevelEdit, TextThatDoesNotParseTurnsRedAndChangesNothingElse) {
    LoggerRig rig;
    rig.window.QXLogger_LevelEdit_CH1.setText("3,5");
    // The clear count reveals a redraw at the same level, which comparing the points would miss.
    const int clears = rig.marker(1).clears;
    // "3.5" has the wrong separator for this rig. "4e38" fits a double but exceeds the largest
    // float, about 3.4e38, and "1e999" exceeds both.
    for (const char* text :
         {"3,5x", "", "   ", "abc", "1e999", "nan", "inf", "3.5", "3,5 V", "--3", "4e38", ","}) {
        rig.window.QXLogger_LevelEdit_CH1.setText(text);
        EXPECT_TRUE(rig.window.QXLogger_LevelEdit_CH1.textInvalid()) << text;
        EXPECT_EQ(rig.state().Logger_Level_CH1, 3.5f) << text;
        EXPECT_EQ(rig.marker(1).clears, clears) << text;
        EXPECT_TRUE(IsLine(rig.marker(1), 3.5)) << text;
    }
    EXPECT_FALSE(rig.window.QXLogger_LevelEdit_CH2.textInvalid());
    rig.window.QXLogger_LevelEdit_CH1.setText("4");
    EXPECT_FALSE(rig.window.QXLogger_LevelEdit_CH1.textInvalid());
    EXPECT_TRUE(IsLine(rig.marker(1), 4.0));
}

TEST(LoggerLevelEdit, APendingAlarmOutlivesALevelChange) {
    LoggerRig rig;
    // The flag is set by hand, without a poll, so the level change is the one thing that could
    // clear it.
    rig.state().Logger_AlarmAbove_CH1 = true;
    rig.window.QXLogger_LevelEdit_CH1.setText("9");
    EXPECT_TRUE(rig.state().Logger_AlarmAbove_CH1);
}

TEST(LoggerAlarmTypeButtons, ThreeClicksGoRoundTheCycle) {
    LoggerRig rig;
    for (FakeButton* b : {&rig.window.Logger_Signal1_Type, &rig.window.Logger_Signal2_Type}) {
        std::vector<std::string> captions;
        for (int i = 0; i < 3; ++i) {
            b->click();
            captions.push_back(b->caption());
        }
        EXPECT_EQ(captions, (std::vector<std::string>{">", "<", "NA"}));
    }
    // A caption outside the cycle leads to "NA", the type without an alarm, from which the next
    // click goes on to ">".
    rig.window.Logger_Signal1_Type.setCaption("?");
    rig.window.Logger_Signal1_Type.click();
    EXPECT_EQ(rig.window.Logger_Signal1_Type.caption(), "NA");
}

// Runs the alarm path with a logger attached: a poll compares the samples with the levels and sets
// flags, and a beep tick turns flags into beeps and clears them. The two are triggered by hand, so
// a test decides how many polls fall between two ticks.
class LoggerAlarms : public ::testing::Test {
  protected:
    LoggerAlarms() { rig.plugIn(); }
    // A 10-bit answer with words w1 and w2 (coefficients 1.0).
    void poll10(int w1, int w2) {
        // Status 24 is plain 10-bit mode, and each word goes low byte first. Masking keeps
        // negative words valid: -512 is sent as 00 FE.
        rig.poll(Measurement(
            24, static_cast<std::uint8_t>(w1 & 0xFF), static_cast<std::uint8_t>((w1 >> 8) & 0xFF),
            static_cast<std::uint8_t>(w2 & 0xFF), static_cast<std::uint8_t>((w2 >> 8) & 0xFF)));
    }
    void beepTick() { rig.window.BeepTimer.fire(); }
    int beeps() const { return rig.window.beeper.beeps; }
    void setType(FakeButton& b, const char* type) { b.setCaption(type); }

    LoggerRig rig;
};

TEST_F(LoggerAlarms, EqualToTheLevelSetsNoFlag) {
    // 512 gives exactly 3.76575 V: the level typed as that number is the same float.
    setType(rig.window.Logger_Signal1_Type, ">");
    rig.window.QXLogger_LevelEdit_CH1.setText("3,76575");
    poll10(512, 0);
    // Must hold first, otherwise the missing flags below would say nothing about equality.
    ASSERT_EQ(rig.state().Logger_SampleB_CH1, rig.state().Logger_Level_CH1);
    EXPECT_FALSE(rig.state().Logger_AlarmAbove_CH1);
    EXPECT_FALSE(rig.state().Logger_AlarmBelow_CH1);
    // One step more is 513 * 7.5315 / 1024 = 3.7731 V, just above the level.
    poll10(513, 0);
    EXPECT_TRUE(rig.state().Logger_AlarmAbove_CH1);
    beepTick();
    EXPECT_EQ(beeps(), 1);
    EXPECT_FALSE(rig.state().Logger_AlarmAbove_CH1);
    beepTick();
    EXPECT_EQ(beeps(), 1) << "nothing pending";
}

TEST_F(LoggerAlarms, NaSetsNoFlagWhateverTheVoltages) {
    // These are 0, 7.52, -3.77 and 5.15 V, on both sides of the levels 5.0 and 2.5, so another
    // type would have set flags.
    for (int w : {0, 1023, -512, 700}) {
        poll10(w, w);
    }
    EXPECT_FALSE(rig.state().Logger_AlarmAbove_CH1 || rig.state().Logger_AlarmBelow_CH1 ||
                 rig.state().Logger_AlarmAbove_CH2 || rig.state().Logger_AlarmBelow_CH2);
    beepTick();
    EXPECT_EQ(beeps(), 0);
}

TEST_F(LoggerAlarms, BelowTheLevelBeepsOncePerTick) {
    setType(rig.window.Logger_Signal2_Type, "<");  // level 2.5 V
    for (int second = 1; second <= 3; ++second) {
        // The flag is a latch and not a counter: twenty low polls before a tick still give one
        // beep, and the tick clears it for the next second.
        for (int poll = 0; poll < 20; ++poll) {
            poll10(0, 100);  // 0.74 V
        }
        beepTick();
        EXPECT_EQ(beeps(), second);
    }
}

TEST_F(LoggerAlarms, BothInputsInOneSecondGiveTwoBeeps) {
    setType(rig.window.Logger_Signal1_Type, ">");
    setType(rig.window.Logger_Signal2_Type, "<");
    poll10(1000, 100);  // 7.36 V above 5.0; 0.74 V below 2.5
    beepTick();
    EXPECT_EQ(beeps(), 2);
    beepTick();
    EXPECT_EQ(beeps(), 2);
}

TEST_F(LoggerAlarms, TheOtherDirectionWaitsForItsType) {
    setType(rig.window.Logger_Signal1_Type, ">");
    poll10(100, 0);  // below 5.0
    beepTick();
    EXPECT_EQ(beeps(), 0);
    // A poll sets the flag for either direction once the type is not "NA". The tick handles just
    // the direction of the current type, so this flag stays pending.
    EXPECT_TRUE(rig.state().Logger_AlarmBelow_CH1);
    rig.window.Logger_Signal1_Type.click();  // "<"
    // 900 is 6.62 V, above the level; the beep that follows therefore comes from the flag kept
    // since the first poll.
    poll10(900, 0);                          // no longer below
    beepTick();
    EXPECT_EQ(beeps(), 1);
    EXPECT_FALSE(rig.state().Logger_AlarmBelow_CH1);
}

TEST_F(LoggerAlarms, NaClearsWhatIsPendingWithoutABeep) {
    setType(rig.window.Logger_Signal1_Type, ">");
    poll10(1000, 0);
    // 7.36 V and then 0 V leave both flags set, since a later poll does not take back an earlier
    // flag.
    poll10(0, 0);
    ASSERT_TRUE(rig.state().Logger_AlarmAbove_CH1 && rig.state().Logger_AlarmBelow_CH1);
    // Set directly, because clicking from ">" would pass through "<" first.
    setType(rig.window.Logger_Signal1_Type, "NA");
    beepTick();
    EXPECT_EQ(beeps(), 0);
    EXPECT_FALSE(rig.state().Logger_AlarmAbove_CH1 || rig.state().Logger_AlarmBelow_CH1);
}

TEST_F(LoggerAlarms, BeepTimerRunsWithoutALogger) {
    setType(rig.window.Logger_Signal1_Type, ">");
    poll10(1000, 0);
    rig.unplug();
    // The pending flag is still sounded after unplugging, so the beep tick must not depend on an
    // attached device.
    beepTick();
    EXPECT_EQ(beeps(), 1);
}

TEST_F(LoggerAlarms, TheInputASingleInputModeDoesNotMeasureAlarmsAtZeroVolts) {
    // 10-bit peak on input 1: input 2 reads 0.0 V, below its positive level 2.5 V, on every tick.
    setType(rig.window.Logger_Signal2_Type, ">");
    // Status 28 measures input 1 alone. Input 2 is still given 0.0 V for both points of the poll,
    // and that value takes part in the level comparison like a measured one.
    rig.poll(Measurement(28, 10, 0, 20, 0));
    EXPECT_EQ(rig.state().Logger_SampleA_CH2, 0.0f);
    EXPECT_EQ(rig.trace(2).points, std::vector<double>(2, 0.0)) << "its trace runs along 0 V";
    EXPECT_TRUE(rig.state().Logger_AlarmBelow_CH2);
    EXPECT_FALSE(rig.state().Logger_AlarmAbove_CH2);
    beepTick();
    EXPECT_EQ(beeps(), 0) << "\">\" waits for a value above the level";
    // The flag set under ">" is still pending here, but it is the same latch the next poll sets
    // again, so the first tick gives one beep and not two.
    setType(rig.window.Logger_Signal2_Type, "<");
    for (int second = 1; second <= 3; ++second) {
        rig.poll(Measurement(28, 10, 0, 20, 0));
        beepTick();
        EXPECT_EQ(beeps(), second) << "once a second although input 2 is not measured";
    }
    EXPECT_FALSE(rig.state().Logger_AlarmBelow_CH1) << "input 1's type is NA";
}

// The fault: alarms were sound only. While an input's alarm lasts, its readout blinks in step
// with its beeps (blanked at one beep, shown at the next); the tick that does not beep shows it
// again; the other input's readout stays as it is.
TEST_F(LoggerAlarms, TheReadoutBlinksInStepWithItsBeeps) {
    setType(rig.window.Logger_Signal1_Type, ">");
    FakeLabel& v1 = rig.window.QXLogger_VCH1;
    FakeLabel& v2 = rig.window.QXLogger_VCH2;
    const Color colour = v1.fontColor();
    // Per second: above the level or not; then the beeps so far and whether V1 is blanked.
    const struct {
        bool above;
        int beeps;
        bool blanked;
    } seconds[] = {{true, 1, true},   {true, 2, false},  {true, 3, true},
                   {false, 3, false}, {false, 3, false}, {true, 4, true}};
    // Beeps 1, 2 and 3 blank, show and blank the readout. The fourth second has no beep and shows
    // it, so beep 4 starts again with a blank.
    for (const auto& s : seconds) {
        // 100 is 0.74 V, which sets the flag for below; with the type ">" that flag gives neither
        // a beep nor a blink.
        poll10(s.above ? 1000 : 100, 0);
        beepTick();
        EXPECT_EQ(beeps(), s.beeps);
        EXPECT_EQ(v1.textBlanked(), s.blanked) << "after beep " << s.beeps;
        EXPECT_EQ(v1.fontColor(), colour) << "its own colour is kept for the shown phase";
        EXPECT_FALSE(v2.textBlanked());
    }
    // Switched off while blanked: shown again at the next beep tick.
    setType(rig.window.Logger_Signal1_Type, "NA");
    beepTick();
    EXPECT_FALSE(v1.textBlanked());
}

}  // namespace
}  // namespace vantrel::test
