// Level alarms: the alarm type of an input is the caption of its button, "NA" (off), ">" (beep
// when above the level) or "<" (beep when below). The acquisition tick notes crossings in the
// pending flags; the once-a-second beep tick turns them into beeps.
#pragma once

#include <string>

#include "controls/controls.h"
#include "controls/services.h"
#include "logger/logger_state.h"

namespace vantrel {

namespace alarm_type {
inline constexpr const char* Off = "NA";
inline constexpr const char* Above = ">";
inline constexpr const char* Below = "<";
}  // namespace alarm_type

// The caption after a click: "NA" -> ">" -> "<" -> "NA"; any other caption gives "NA".
std::string NextAlarmType(const std::string& caption);

// One input's view of the alarm fields.
struct AlarmInput {
    float& sampleA;
    float& sampleB;
    float& level;
    bool& above;
    bool& below;
};
AlarmInput AlarmInputOf(LoggerState& s, int input);

// Detection, for an input whose type is not "NA": B strictly above the level sets the above
// flag, A strictly below sets the below flag. Nothing is cleared here.
void DetectCrossings(const std::string& type, AlarmInput in);

// The beep tick for one input: "NA" clears both flags; ">" consumes a set above flag with one
// beep; any other caption ("<") consumes a set below flag with one beep. The flag of the other
// direction is left as it is. True when it beeped.
bool ServeAlarm(const std::string& type, AlarmInput in, Beeper& beeper);

// The input's readout label in step with its beeps: every beep tick that beeped turns the text
// from shown to blanked (the panel's background colour) or back, so that the label blinks while
// the alarm lasts; a beep tick without a beep shows the text in its own colour again.
void BlinkReadout(Label& readout, bool beeped);

}  // namespace vantrel
