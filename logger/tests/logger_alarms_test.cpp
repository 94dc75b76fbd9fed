/*
 * Checks the caption cycle of the alarm types, the detection of level crossings and the serving of
 * pending alarms, mostly by tables of cases. Detection and service act on a LoggerState through
 * AlarmInputOf, and the results are read from the state itself, so the tests also hold AlarmInput
 * to referring to the state's fields and not to copies.
 */
#include "logger/logger_alarms.h"

#include <gtest/gtest.h>

#include "controls/fake_controls.h"

namespace vantrel {
namespace {

TEST(AlarmType, ClicksCycleNaAboveBelow) {
    EXPECT_EQ(NextAlarmType("NA"), ">");
    EXPECT_EQ(NextAlarmType(">"), "<");
    EXPECT_EQ(NextAlarmType("<"), "NA");
    // Captions are matched exactly, case included; anything outside the cycle leads to "NA".
    EXPECT_EQ(NextAlarmType(""), "NA");
    EXPECT_EQ(NextAlarmType("na"), "NA");
    EXPECT_EQ(NextAlarmType(">>"), "NA");
}

TEST(AlarmDetection, ComparesStrictlyAndOnlySets) {
    struct Case {
        const char* type;
        float a, b, level;
        bool aboveBefore, belowBefore;
        bool above, below;
    };
    // Each row gives samples A and B, the level, the flags before and the flags expected. Samples
    // 4.0 and 6.0 around level 5.0 set both flags, since each sample is compared on its own.
    const Case cases[] = {
        {">", 5.0f, 5.0f, 5.0f, false, false, false, false},  // equal sets nothing
        {">", 5.0f, 5.01f, 5.0f, false, false, true, false},
        {"<", 4.99f, 5.0f, 5.0f, false, false, false, true},
        {">", 4.0f, 6.0f, 5.0f, false, false, true, true},  // both directions, whatever type
        {"<", 4.0f, 6.0f, 5.0f, false, false, true, true},
        {"NA", 4.0f, 6.0f, 5.0f, false, false, false, false},
        {"NA", 5.0f, 5.0f, 5.0f, true, true, true, true},  // detection never clears
        {">", 5.0f, 5.0f, 5.0f, true, true, true, true},
        {"?", 0.0f, 0.0f, 2.5f, false, false, false, true},  // any caption but "NA" detects
        {"<", -1.0f, -1.0f, -0.5f, false, false, false, true},
    };
    for (const Case& c : cases) {
        // A new state for each row keeps flags set by one case from leaking into the next.
        LoggerState s;
        // Input 2 is used here and input 1 in the service test, so both mappings of AlarmInputOf
        // are exercised.
        AlarmInput in = AlarmInputOf(s, 2);
        in.sampleA = c.a;
        in.sampleB = c.b;
        in.level = c.level;
        in.above = c.aboveBefore;
        in.below = c.belowBefore;
        DetectCrossings(c.type, in);
        EXPECT_EQ(s.Logger_AlarmAbove_CH2, c.above) << c.type << ' ' << c.a << ' ' << c.b;
        EXPECT_EQ(s.Logger_AlarmBelow_CH2, c.below) << c.type << ' ' << c.a << ' ' << c.b;
        EXPECT_FALSE(s.Logger_AlarmAbove_CH1 || s.Logger_AlarmBelow_CH1) << "input 1 untouched";
    }
}

TEST(AlarmService, BeepsForTheSelectedDirectionOnly) {
    struct Case {
        const char* type;
        bool above, below;
        int beeps;
        bool aboveAfter, belowAfter;
    };
    // Serving clears the flag of the selected direction and leaves the other pending: with both
    // set, ">" beeps once and keeps below, which a later "<" would still report. "NA" drops both
    // without a beep.
    const Case cases[] = {
        {"NA", true, true, 0, false, false},  {"NA", false, false, 0, false, false},
        {">", true, false, 1, false, false},  {">", false, true, 0, false, true},
        {">", true, true, 1, false, true},    {"<", false, true, 1, false, false},
        {"<", true, false, 0, true, false},   {"<", true, true, 1, true, false},
        {"<", false, false, 0, false, false},
    };
    for (const Case& c : cases) {
        LoggerState s;
        FakeBeeper beeper;
        s.Logger_AlarmAbove_CH1 = c.above;
        s.Logger_AlarmBelow_CH1 = c.below;
        ServeAlarm(c.type, AlarmInputOf(s, 1), beeper);
        EXPECT_EQ(beeper.beeps, c.beeps) << c.type << c.above << c.below;
        EXPECT_EQ(s.Logger_AlarmAbove_CH1, c.aboveAfter) << c.type << c.above << c.below;
        EXPECT_EQ(s.Logger_AlarmBelow_CH1, c.belowAfter) << c.type << c.above << c.below;
    }
}

}  // namespace
}  // namespace vantrel
