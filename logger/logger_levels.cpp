// The level edits with their markers, the alarm-type buttons and the beep tick.
#include <optional>

#include "controls/services.h"
#include "logger/logger.h"
#include "logger/logger_alarms.h"
#include "logger/logger_oscilloscope.h"
#include "numbers/parse_float.h"

namespace vantrel {

void Logger::QXLogger_LevelEdit_Change(const Control* sender) {
    // Any sender other than the edit of input 1 is handled as input 2.
    const int input = sender == m_c.QXLogger_LevelEdit_CH1 ? 1 : 2;
    Edit& edit = input == 1 ? *m_c.QXLogger_LevelEdit_CH1 : *m_c.QXLogger_LevelEdit_CH2;
    const std::optional<float> level = ParseFloat(edit.text(), m_c.locale->decimalSeparator());
    if (!level) {
        edit.setTextInvalid(true);  // the old level and marker stay in force
        return;
    }
    edit.setTextInvalid(false);
    // Marker and stored level take the same parsed value, so the line on the chart shows the level
    // in force.
    DrawMarker(*m_c.QXLogger_OSC, input, *level);
    (input == 1 ? m_state.Logger_Level_CH1 : m_state.Logger_Level_CH2) = *level;
}

void Logger::Logger_Signal1_TypeClick() {
    Button& b = *m_c.Logger_Signal1_Type;
    // The caption is itself the stored alarm type: BeepTimerTimer reads it back on its next tick.
    b.setCaption(NextAlarmType(b.caption()));
}

void Logger::Logger_Signal2_TypeClick() {
    Button& b = *m_c.Logger_Signal2_Type;
    b.setCaption(NextAlarmType(b.caption()));
}

void Logger::BeepTimerTimer() {
    // ServeAlarm runs for each input on each tick, even at "NA", because it also clears pending
    // flags; its result goes straight to the blinking of that input's readout.
    BlinkReadout(*m_c.QXLogger_VCH1, ServeAlarm(m_c.Logger_Signal1_Type->caption(),
                                                AlarmInputOf(m_state, 1), *m_c.beeper));
    BlinkReadout(*m_c.QXLogger_VCH2, ServeAlarm(m_c.Logger_Signal2_Type->caption(),
                                                AlarmInputOf(m_state, 2), *m_c.beeper));
}

}  // namespace vantrel
