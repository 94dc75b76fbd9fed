// Reading the meter's calibration coefficient and calibrating against a reference frequency.
#include <optional>

#include "freqmeter/freq_meter.h"
#include "link/coefficients.h"
#include "numbers/parse_int.h"

namespace vantrel {

namespace {

constexpr std::uint16_t kCoefficientAddress = 16;  // 16..19, least significant byte first
constexpr std::int32_t kLowestCalibrationHz = 900;

}  // namespace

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
    m_state.FreqMeter_Coefficient = InCoefficientWindow(c) ? c : 1.0f;
}

void FreqMeter::QXFrequencyMeter_CalibrateButtonClick() {
    constexpr InstrumentKind meter = InstrumentKind::FreqMeter;
    Edit& edit = *m_c.QXFrequencyMeter_CalibrateEdit;
    const std::optional<std::int32_t> reference = ParseWholeNumber(edit.text());
    edit.setTextInvalid(!reference);
    if (!reference) {
        return;
    }
    const std::int32_t raw = m_state.FreqMeter_RawCount;
    if (raw < kLowestCalibrationHz || *reference < kLowestCalibrationHz) {
        return;
    }
    // From the uncalibrated reading, so a new calibration replaces the old one.
    const auto c = static_cast<float>(static_cast<double>(*reference) / static_cast<double>(raw));
    if (InCoefficientWindow(c) && m_link.IsAttached(meter)) {
        WriteCoefficientBytes(m_link, meter, m_state.FreqMeter_CalibWriteFrame, kCoefficientAddress,
                              BytesOfCoefficient(c));
    }
    FreqMeter_ReadCoefficient();
}

}  // namespace vantrel
