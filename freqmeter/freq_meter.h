// The frequency meter's behaviour on the window's controls: measuring tick, strip chart,
// calibration and the intermediate frequency.
#pragma once

#include "controls/controls.h"
#include "controls/window_controls.h"
#include "freqmeter/freq_record_line.h"
#include "link/link.h"
#include "recording/record_session.h"

namespace vantrel {

struct FreqMeterState {
    CommandFrame FreqMeter_MeasureFrame{};
    CommandFrame FreqMeter_CalibReadFrame{};
    CommandFrame FreqMeter_CalibWriteFrame{};
};

class FreqMeter {
  public:
    FreqMeter(Link& link, const WindowControls& controls, const WindowServices& services,
              RecordSession& session);

    FreqMeterState& state() { return m_state; }

    void QXFrequencyMeter_TimerTimer();
    void Freq_Period_JvSpinEditChange();
    void AnalisatorChartDblClick();
    void QXFrequencyMeter_CalibrateButtonClick();
    void QXFrequencyMeter_CalibrateEditChange();
    void QXFrequencyMeter_PromEditChange();

    // Reads the calibration coefficient from the attached meter.
    void FreqMeter_ReadCoefficient();

  private:
    Link& m_link;
    WindowControls m_c;
    WindowServices m_services;
    FreqMeterState m_state;
    FreqRecordLine m_record;
};

}  // namespace vantrel
