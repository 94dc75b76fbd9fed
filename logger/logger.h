// The logger's behaviour on the window's controls: acquisition tick, readout display,
// oscilloscope, modes, calibration, level markers and alarms. Every handler runs on the
// user-interface thread, one at a time; a check-box change made by a handler raises that box's
// click handler at once, inside the handler that made it.
//
// The handlers live in several files, one concern each: logger.cpp (window creation, the tick,
// readout display, oscilloscope double click), logger_modes.cpp (mode boxes and polling
// period), logger_calibration_handlers.cpp (coefficients and the reference edit),
// logger_levels.cpp (level edits, alarm types, beep tick).
#pragma once

#include <cstdint>
#include <functional>

#include "controls/controls.h"
#include "link/link.h"
#include "logger/full_scale.h"
#include "logger/logger_controls.h"
#include "logger/logger_record_line.h"
#include "logger/logger_state.h"
#include "recording/record_session.h"

namespace vantrel {

class Logger {
  public:
    Logger(Link& link, const LoggerControls& controls, RecordSession& session);

    LoggerState& state() { return m_state; }
    const LoggerState& state() const { return m_state; }

    // The logger's part of the window's creation: the filter length from FiltrN and empty
    // rings, then both level edits applied (input 1 first), which draws the markers.
    void FormCreate();

    // One acquisition tick: read the answer; a measurement answer is shown, mirrored into the
    // mode boxes, decoded, filtered, drawn, checked against full scale and the levels and
    // recorded; anything else is answered with a measurement request.
    void QXLogger_MainTimerTimer();
    // Called by the tick for each answer with samples, once the readout texts are renewed.
    void onFreshReading(std::function<void()> handler) { m_onFreshReading = std::move(handler); }
    // Shows the two voltmeter texts (every 500 ms).
    void QXLogger_ValueTimerTimer();
    // Clears both traces; the markers stay.
    void QXLogger_OSCDblClick();

    // A mode box (or FiltrMinMax) changed: one bit of the mode byte and the mode command.
    void CheckBox_ControlClick(const Control* sender);
    // FiltrN or the period spin box changed: the polling interval follows the period box.
    void Logger_Period_JvSpinEditChange(const Control* sender);

    // One step of the averaging filter with the current FiltrN and FiltrMinMax.
    void Logger_FilterStep();

    // Reads both calibration coefficients from the attached logger.
    void Logger_ReadCoefficients();
    void QXLogger_CalibrButtonClick();
    void QXLogger_CalibrateEditChange();

    void QXLogger_LevelEdit_Change(const Control* sender);
    void Logger_Signal1_TypeClick();
    void Logger_Signal2_TypeClick();
    void BeepTimerTimer();

  private:
    // Sets the five mode boxes from the answer's status byte; each change runs its click.
    void mirrorStatus(std::uint8_t status);
    // Sends the mode command carrying the current mode byte.
    void sendMode();
    // Writes one coefficient, byte by byte from address `address`; stops at a failed write.
    void writeCoefficient(std::uint8_t address, float k);
    // The calibration button's hint: its own line, the coefficients in use, then `refusals`.
    void showCoefficients(const std::string& refusals = {});

    Link& m_link;
    LoggerControls m_c;
    LoggerState m_state;
    LoggerRecordLine m_record;
    FullScaleWarning m_fullScale1, m_fullScale2;
    std::function<void()> m_onFreshReading;
    std::string m_calibrationHint;  // the calibration button's hint of the layout
};

}  // namespace vantrel
