// Reading the meter's calibration coefficient and calibrating against a reference frequency.
#include <optional>
#include <string>

#include "freqmeter/freq_meter.h"
#include "link/coefficients.h"
#include "numbers/format_fixed.h"
#include "numbers/parse_int.h"
#include "numbers/text_template.h"
#include "texts/ui_text.h"

namespace vantrel {

namespace {

constexpr std::uint16_t kCoefficientAddress = 16;  // 16..19, least significant byte first
// Applies to both the raw reading and the reference: 899 is refused and 900 accepted.
constexpr std::int32_t kLowestCalibrationHz = 900;

}  // namespace

// Without an attached meter the coefficient and the hint stay as they were.
void FreqMeter::FreqMeter_ReadCoefficient() {
    constexpr InstrumentKind meter = InstrumentKind::FreqMeter;
    if (!m_link.IsAttached(meter)) {
        return;
    }
    // Bytes not read (the exchange stopped early) keep those of 1.0.
    CoefficientBytes value = BytesOfCoefficient(1.0f);
    ReadCoefficientBytes(m_link, meter, m_state.FreqMeter_CalibReadFrame, kCoefficientAddress,
                         value);
    const float c = CoefficientFromBytes(value);
    // A value outside the window is replaced by 1.0, which leaves readings unscaled; 2.0 read from
    // the meter, for instance, is not used.
    m_state.FreqMeter_Coefficient = InCoefficientWindow(c) ? c : 1.0f;
    showCoefficient();
}

// Starts from the saved layout hint each time, so lines do not pile up and an earlier refusal
// disappears on the next call without one.
void FreqMeter::showCoefficient(const std::string& refusal) {
    const char separator = m_c.locale->decimalSeparator();
    std::string hint = m_calibrationHint + "\n" +
                       FillTemplate(TranslatedText("Calibration", kMeterCoefficientInUseHint),
                                    {FormatFixed(m_state.FreqMeter_Coefficient, 7, 5, separator)});
    if (!refusal.empty()) {
        hint += "\n" + refusal;
    }
    m_c.QXFrequencyMeter_CalibrateButton->setHint(hint);
}

// Divides the reference by the raw count: 1000 against 980 gives about 1.0204, which is written.
// 1000 against 2000 gives 0.5, which is not written and is reported in the hint.
void FreqMeter::QXFrequencyMeter_CalibrateButtonClick() {
    constexpr InstrumentKind meter = InstrumentKind::FreqMeter;
    Edit& edit = *m_c.QXFrequencyMeter_CalibrateEdit;
    const std::optional<std::int32_t> reference = ParseWholeNumber(edit.text());
    edit.setTextInvalid(!reference);
    if (!reference) {
        return;
    }
    const char separator = m_c.locale->decimalSeparator();
    const std::int32_t raw = m_state.FreqMeter_RawCount;
    // The raw count is 0 until the first measurement, so this also keeps the division below from
    // dividing by zero.
    if (raw < kLowestCalibrationHz || *reference < kLowestCalibrationHz) {
        if (m_link.IsAttached(meter)) {
            showCoefficient(FillTemplate(TranslatedText("Calibration", kMeterCalibrationTooLowHint),
                                         {std::to_string(kLowestCalibrationHz)}));
        }
        return;
    }
    // From the uncalibrated reading, so a new calibration replaces the old one.
    const double quotient = static_cast<double>(*reference) / static_cast<double>(raw);
    const auto c = static_cast<float>(quotient);
    if (InCoefficientWindow(c) && m_link.IsAttached(meter)) {
        WriteCoefficientBytes(m_link, meter, m_state.FreqMeter_CalibWriteFrame, kCoefficientAddress,
                              BytesOfCoefficient(c));
    }
    // The write has no answer, so reading back puts into use what the meter really holds.
    FreqMeter_ReadCoefficient();
    // Has to follow the read, whose own hint update would otherwise wipe out the refusal.
    if (!InCoefficientWindow(c) && m_link.IsAttached(meter)) {
        showCoefficient(FillTemplate(
            TranslatedText("Calibration", kMeterCalibrationOutOfWindowHint),
            {FormatFixed(quotient, 7, 5, separator), FormatFixed(kCoefficientMin, 3, 2, separator),
             FormatFixed(kCoefficientMax, 3, 2, separator)}));
    }
}

}  // namespace vantrel
