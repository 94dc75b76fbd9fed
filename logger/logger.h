// The logger's behaviour on the window's controls: acquisition tick, readout display,
// oscilloscope, modes, calibration, level markers and alarms.
#pragma once

#include "controls/controls.h"
#include "controls/window_controls.h"
#include "link/link.h"
#include "logger/logger_record_line.h"
#include "logger/logger_state.h"
#include "recording/record_session.h"

namespace vantrel {

class Logger {
  public:
    Logger(Link& link, const WindowControls& controls, const WindowServices& services,
           RecordSession& session);

    LoggerState& state() { return m_state; }

    // The logger's part of the window's creation: the filter length and rings, both level edits.
    void FormCreate();

    void QXLogger_MainTimerTimer();
    void QXLogger_ValueTimerTimer();
    void QXLogger_OSCDblClick();
    void CheckBox_ControlClick(const Control* sender);
    void Logger_Period_JvSpinEditChange(const Control* sender);
    void QXLogger_CalibrButtonClick();
    void QXLogger_CalibrateEditChange();
    void QXLogger_LevelEdit_Change(const Control* sender);
    void Logger_Signal1_TypeClick();
    void Logger_Signal2_TypeClick();
    void BeepTimerTimer();

    // Reads both calibration coefficients from the attached logger.
    void Logger_ReadCoefficients();

  private:
    Link& m_link;
    WindowControls m_c;
    WindowServices m_services;
    LoggerState m_state;
    LoggerRecordLine m_record;
};

}  // namespace vantrel
