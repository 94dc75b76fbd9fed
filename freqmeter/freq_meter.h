// The frequency meter's behaviour on the window's controls: measuring tick, strip chart,
// calibration and the intermediate frequency.
//
// Measurement answer, read into FreqMeter_MeasureFrame:
//   byte 0  1 for a measurement answer       byte 2  bit 0: the state bit
//   byte 1  sequence number (not examined)    byte 3..6  raw count, signed 32-bit, LSB first
//   byte 7  checksum
// Coefficient exchanges, one byte per frame at addresses 16..19 (LSB of the float at 16):
//   command 5 (read) in FreqMeter_CalibReadFrame: 5, seq, address low, high, 0, bytes 5 and 6
//     left from the last answer read into it, checksum; the answer's byte 4 is the byte read.
//   command 6 (write) in FreqMeter_CalibWriteFrame: 6, seq, address low, high, the byte,
//     0, 0, checksum; no answer is read.
#pragma once

#include "texts/ui_text.h"

#include <cstdint>
#include <functional>
#include <string>

#include "controls/controls.h"
#include "freqmeter/freq_record_line.h"
#include "freqmeter/meter_controls.h"
#include "link/link.h"
#include "recording/record_session.h"

namespace vantrel {

// The lines the calibration button's hint adds under its own: the coefficient in use (after
// every read), and why the last calibration left it as it was.
inline constexpr const char* kMeterCoefficientInUseHint =
    VANTREL_TEXT("Calibration", "Коэффициент в работе: %1");
inline constexpr const char* kMeterCalibrationOutOfWindowHint =
    VANTREL_TEXT("Calibration", "Не откалиброван: коэффициент был бы %1, допустимы от %2 до %3");
inline constexpr const char* kMeterCalibrationTooLowHint =
    VANTREL_TEXT("Calibration", "Не откалиброван: эталон и показание должны быть не ниже %1 Гц");

// The strip chart AnalisatorChart: X from 0 to 99; it empties itself when it holds this many.
inline constexpr int kStripPoints = 100;

struct FreqMeterState {
    // The uncalibrated reading in hertz of the last accepted measurement answer.
    std::int32_t FreqMeter_RawCount = 0;
    // Within 0.75..1.25 once read from a meter, else exactly 1.0.
    float FreqMeter_Coefficient = 1.0f;
    CommandFrame FreqMeter_MeasureFrame{};
    CommandFrame FreqMeter_CalibReadFrame{};
    CommandFrame FreqMeter_CalibWriteFrame{};
};

class FreqMeter {
  public:
    FreqMeter(Link& link, const MeterControls& controls, RecordSession& session);

    FreqMeterState& state() { return m_state; }

    // One polling tick: read the answer; a measurement is shown, plotted and recorded, anything
    // else is answered with a measurement request.
    void QXFrequencyMeter_TimerTimer();
    // Called by the tick for each measurement shown, once the readouts hold it.
    void onFreshReading(std::function<void()> handler) { m_onFreshReading = std::move(handler); }
    // The polling period follows the spin box, kept within the box's range.
    void Freq_Period_JvSpinEditChange();
    void AnalisatorChartDblClick();
    // Calibrates against the reference frequency from the last uncalibrated reading.
    void QXFrequencyMeter_CalibrateButtonClick();
    // Red text while the edit's text is not a whole number.
    void QXFrequencyMeter_CalibrateEditChange();
    void QXFrequencyMeter_PromEditChange();

    // Reads the calibration coefficient from the attached meter; an invalid or incomplete one
    // gives 1.0.
    void FreqMeter_ReadCoefficient();

  private:
    // The calibration button's hint: its own line, the coefficient in use, then `refusal`.
    void showCoefficient(const std::string& refusal = {});

    Link& m_link;
    MeterControls m_c;
    FreqMeterState m_state;
    FreqRecordLine m_record;
    std::function<void()> m_onFreshReading;
    std::string m_calibrationHint;  // the calibration button's hint of the layout
};

}  // namespace vantrel
