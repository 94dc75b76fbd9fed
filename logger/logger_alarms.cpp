/*
 * Works in two stages joined by the pending flags in LoggerState: detection sets them, and serving
 * clears them with at most one beep per call, however many crossings were noted in between.
 * AlarmInput holds references, so although it is passed by value, writes through it reach the
 * state it was made from.
 */
#include "logger/logger_alarms.h"

namespace vantrel {

std::string NextAlarmType(const std::string& caption) {
    if (caption == alarm_type::Off) {
        return alarm_type::Above;
    }
    if (caption == alarm_type::Above) {
        return alarm_type::Below;
    }
    return alarm_type::Off;
}

AlarmInput AlarmInputOf(LoggerState& s, int input) {
    if (input == 1) {
        return {s.Logger_SampleA_CH1, s.Logger_SampleB_CH1, s.Logger_Level_CH1,
                s.Logger_AlarmAbove_CH1, s.Logger_AlarmBelow_CH1};
    }
    // Any number other than 1 is taken as input 2.
    return {s.Logger_SampleA_CH2, s.Logger_SampleB_CH2, s.Logger_Level_CH2, s.Logger_AlarmAbove_CH2,
            s.Logger_AlarmBelow_CH2};
}

void DetectCrossings(const std::string& type, AlarmInput in) {
    if (type == alarm_type::Off) {
        return;
    }
    // The two tests are independent: at level 2.0, A = 1.9 and B = 2.1 set both flags, and
    // ServeAlarm then consumes only the one its type selects.
    if (in.sampleB > in.level) {
        in.above = true;
    }
    if (in.sampleA < in.level) {
        in.below = true;
    }
}

bool ServeAlarm(const std::string& type, AlarmInput in, Beeper& beeper) {
    if (type == alarm_type::Off) {
        in.above = false;
        in.below = false;
        return false;
    }
    bool& pending = type == alarm_type::Above ? in.above : in.below;
    if (!pending) {
        return false;
    }
    pending = false;
    beeper.beep();
    return true;
}

void BlinkReadout(Label& readout, bool beeped) {
    if (beeped) {
        readout.setTextBlanked(!readout.textBlanked());
    } else if (readout.textBlanked()) {
        readout.setTextBlanked(false);
    }
}

}  // namespace vantrel
