/*
 * Turns each polling tick into a reading. The raw count is stored, scaled by the coefficient, and
 * then feeds the record line, the measured frequency and the result after the intermediate
 * frequency is taken into account. The raw count stays in the state because calibration works from
 * it later. The edit handlers only recolour their text; the tick parses the intermediate frequency
 * afresh.
 */
#include "freqmeter/freq_meter.h"

#include <algorithm>
#include <optional>
#include <string>

#include "controls/services.h"
#include "freqmeter/meter_values.h"
#include "freqmeter/result_label.h"
#include "numbers/parse_int.h"

namespace vantrel {

namespace {

// Joins the bytes as unsigned values, so shifting a high byte cannot overflow a signed type. E8 03
// 00 00 gives 1000, and FF FF FF FF gives -1.
std::int32_t rawCount(const CommandFrame& f) {
    const std::uint32_t bits =
        static_cast<std::uint32_t>(f[3]) | (static_cast<std::uint32_t>(f[4]) << 8) |
        (static_cast<std::uint32_t>(f[5]) << 16) | (static_cast<std::uint32_t>(f[6]) << 24);
    return static_cast<std::int32_t>(bits);
}

// Parses an edit's text as a whole number and shows the outcome in its text colour.
std::optional<std::int32_t> parseAndColour(Edit& edit) {
    const std::optional<std::int32_t> value = ParseWholeNumber(edit.text());
    edit.setTextInvalid(!value);
    return value;
}

}  // namespace

// Copies the button's hint now, before showCoefficient first replaces it.
FreqMeter::FreqMeter(Link& link, const MeterControls& controls, RecordSession& session)
    : m_link(link),
      m_c(controls),
      m_record(session, *controls.clock),
      m_calibrationHint(controls.QXFrequencyMeter_CalibrateButton->hint()) {}

void FreqMeter::QXFrequencyMeter_TimerTimer() {
    CommandFrame& f = m_state.FreqMeter_MeasureFrame;
    const PollResult poll = m_link.pollMeasurement(InstrumentKind::FreqMeter, f);
    if (poll == PollResult::ReadFailed) {
        m_record.instrumentSilent();
    }
    if (poll != PollResult::Measurement) {
        return;
    }
    m_state.FreqMeter_RawCount = rawCount(f);
    const bool stateBit = (f[2] & 0x01) != 0;

    // Must come before writeRest, which uses the time taken here.
    m_record.writeHead();
    m_c.AnalisatorChart->series(0).add(stateBit ? 1.0 : 0.0);

    const double product =
        CalibratedProduct(m_state.FreqMeter_RawCount, m_state.FreqMeter_Coefficient);
    const std::int32_t measured = MeasuredHertz(product);
    m_record.writeRest(measured, stateBit);
    m_c.QXFrequencyMeter_FreqEdit->setText(std::to_string(measured));

    const std::optional<std::int32_t> intermediate = parseAndColour(*m_c.QXFrequencyMeter_PromEdit);
    // Uses the product itself, not the whole hertz shown in the edit.
    const float result = ResultFrequency(product, intermediate);
    m_c.QXFrequencyMeter_ResultLabel->setCaption(
        ResultLabelText(result, m_c.locale->decimalSeparator()));
    if (m_onFreshReading) {
        m_onFreshReading();
    }

    ChartSeries& strip = m_c.AnalisatorChart->series(0);
    // The hundredth point empties the strip within its own tick, so 99 at most remain between
    // ticks.
    if (strip.count() >= kStripPoints) {
        strip.clear();
    }
}

void FreqMeter::Freq_Period_JvSpinEditChange() {
    m_c.QXFrequencyMeter_Timer->setInterval(PollingPeriodOf(*m_c.Freq_Period_JvSpinEdit));
}

void FreqMeter::AnalisatorChartDblClick() {
    m_c.AnalisatorChart->series(0).clear();
}

void FreqMeter::QXFrequencyMeter_CalibrateEditChange() {
    parseAndColour(*m_c.QXFrequencyMeter_CalibrateEdit);
}

void FreqMeter::QXFrequencyMeter_PromEditChange() {
    parseAndColour(*m_c.QXFrequencyMeter_PromEdit);
}

}  // namespace vantrel
