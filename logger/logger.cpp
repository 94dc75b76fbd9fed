#include "logger/logger.h"

#include <algorithm>
#include <string>

#include <string>

#include "controls/services.h"
#include "controls/window_layout.h"
#include "logger/logger_alarms.h"
#include "logger/logger_decode.h"
#include "logger/logger_filter.h"
#include "logger/logger_oscilloscope.h"
#include "logger/logger_samples.h"
#include "texts/ui_text.h"

namespace vantrel {

namespace {

// The full-scale look of a readout label: a frame in the label's own colour (the colour of its
// input's trace) and its layout hint, in the interface's language as the window shows it.
FullScaleWarning fullScaleWarning(Label* label, std::string_view name) {
    const ControlLayout& layout = LayoutOf(name);
    return {*label, layout.fontColor.value_or(colors::Black),
            TranslatedText("Window", layout.hint)};
}

}  // namespace

Logger::Logger(Link& link, const LoggerControls& controls, RecordSession& session)
    : m_link(link),
      m_c(controls),
      m_record(session, *controls.clock, *controls.locale),
      m_fullScale1(fullScaleWarning(controls.QXLogger_VCH1, "QXLogger_VCH1")),
      m_fullScale2(fullScaleWarning(controls.QXLogger_VCH2, "QXLogger_VCH2")),
      m_calibrationHint(controls.QXLogger_CalibrButton->hint()) {}

void Logger::FormCreate() {
    m_state.Logger_FilterLength = FilterLengthFor(m_c.FiltrN->value(), kFilterStartLength);
    m_state.Logger_FilterRing_CH1.fill(0.0f);
    m_state.Logger_FilterRing_CH2.fill(0.0f);
    QXLogger_LevelEdit_Change(m_c.QXLogger_LevelEdit_CH1);
    QXLogger_LevelEdit_Change(m_c.QXLogger_LevelEdit_CH2);
    // The readouts' first texts in the user's separator, as every later readout is written (the
    // readout timer shows the kept texts until the first reading renews them).
    const char separator = m_c.locale->decimalSeparator();
    for (std::string* text : {&m_state.Logger_ReadoutText_CH1, &m_state.Logger_ReadoutText_CH2}) {
        *text = TranslatedText("Window", *text);
        std::replace(text->begin(), text->end(), '.', separator);
    }
    for (Label* readout : {m_c.QXLogger_VCH1, m_c.QXLogger_VCH2}) {
        std::string text = readout->caption();
        std::replace(text.begin(), text.end(), '.', separator);
        readout->setCaption(text);
    }
}

void Logger::QXLogger_MainTimerTimer() {
    LoggerState& s = m_state;
    const PollResult poll = m_link.pollMeasurement(InstrumentKind::Logger, s.Logger_MeasureFrame);
    if (poll == PollResult::ReadFailed) {
        m_record.instrumentSilent();
    }
    if (poll != PollResult::Measurement) {
        return;
    }
    // The click handlers the mirroring runs send from their own buffer, but keep the answer
    // as read whatever they do.
    const CommandFrame answer = s.Logger_MeasureFrame;
    const std::uint8_t status = answer[2];

    m_c.QXLogger_CSR->setCaption("CSR = " + std::to_string(s.Logger_ModeByte));
    mirrorStatus(status);
    m_record.writeTimeStamp();

    if (CarriesSamples(status)) {
        const LoggerMode mode = LoggerModeOf(status);
        SweepCheck(*m_c.QXLogger_OSC);
        const LoggerDataValues values = DecodeLoggerData(answer);
        StoreSamples(s, mode, values);
        Logger_FilterStep();
        RenewReadoutTexts(s, mode, m_c.locale->decimalSeparator());
        const FullScaleInputs fullScale = FullScaleOf(mode, answer);
        m_fullScale1.show(fullScale.input1);
        m_fullScale2.show(fullScale.input2);
        if (m_onFreshReading) {
            m_onFreshReading();
        }
        AppendSamples(*m_c.QXLogger_OSC, s);
        m_record.formValues(status, values, s.Logger_Coefficient_CH1, s.Logger_Coefficient_CH2);
        // An input that a single-input mode does not measure reads 0 V here like everywhere
        // else in the tick, so its "below" alarm follows that 0 V.
        DetectCrossings(m_c.Logger_Signal1_Type->caption(), AlarmInputOf(s, 1));
        DetectCrossings(m_c.Logger_Signal2_Type->caption(), AlarmInputOf(s, 2));
    }
    m_record.writeRestAndLineEnd();
}

void Logger::Logger_FilterStep() {
    m_state.Logger_FilterLength = FilterLengthFor(m_c.FiltrN->value(), m_state.Logger_FilterLength);
    FilterStep(m_state, m_state.Logger_FilterLength, m_c.FiltrMinMax->checked());
}

void Logger::QXLogger_ValueTimerTimer() {
    m_c.QXLogger_VCH1->setCaption(m_state.Logger_ReadoutText_CH1);
    m_c.QXLogger_VCH2->setCaption(m_state.Logger_ReadoutText_CH2);
}

void Logger::QXLogger_OSCDblClick() {
    ClearTraces(*m_c.QXLogger_OSC);
}

}  // namespace vantrel
