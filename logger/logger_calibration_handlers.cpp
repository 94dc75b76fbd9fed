// Reading the coefficients at attachment, the calibration button and the reference edit.
#include <optional>
#include <string>
#include <utility>

#include "controls/services.h"
#include "logger/logger.h"
#include "logger/logger_calibration.h"
#include "numbers/format_fixed.h"
#include "numbers/parse_float.h"
#include "numbers/text_template.h"
#include "texts/ui_text.h"

namespace vantrel {

// Refreshes both coefficients in the state from the instrument, then redraws the button's hint.
// With no logger attached it returns first, so the coefficients and the hint stay as they were.
void Logger::Logger_ReadCoefficients() {
    LoggerState& s = m_state;
    if (!m_link.IsAttached(InstrumentKind::Logger)) {
        return;
    }
    float* const coefficients[] = {&s.Logger_Coefficient_CH1, &s.Logger_Coefficient_CH2};
    const std::uint8_t addresses[] = {kCoefficientAddress_CH1, kCoefficientAddress_CH2};
    for (int input = 0; input < 2; ++input) {
        // A fresh buffer for each input, so bytes of input 1 cannot end up in the coefficient of
        // input 2. A short read of one input does not keep the other from being read.
        CoefficientBytes bytes{};
        const int read = ReadCoefficientBytes(m_link, InstrumentKind::Logger,
                                              s.Logger_CalibReadFrame, addresses[input], bytes);
        // An exchange that stopped early gives the fallback, whatever bytes came.
        *coefficients[input] = CoefficientInUse(read == 4 ? std::optional(bytes) : std::nullopt);
    }
    showCoefficients();
}

// Rebuilds the whole hint from the layout's text, so refusals of an earlier calibration disappear
// with the next call. The refusals are appended as given and must bring their own leading line
// break.
void Logger::showCoefficients(const std::string& refusals) {
    const char separator = m_c.locale->decimalSeparator();
    std::string hint = m_calibrationHint + "\n" +
                       FillTemplate(TranslatedText("Calibration", kCoefficientsInUseHint),
                                    {FormatFixed(m_state.Logger_Coefficient_CH1, 6, 4, separator),
                                     FormatFixed(m_state.Logger_Coefficient_CH2, 6, 4, separator)});
    hint += refusals;
    m_c.QXLogger_CalibrButton->setHint(hint);
}

// Reports nothing about the outcome; the calibration click relies on reading the coefficients back
// instead.
void Logger::writeCoefficient(std::uint8_t address, float k) {
    WriteCoefficientBytes(m_link, InstrumentKind::Logger, m_state.Logger_CalibWriteFrame, address,
                          BytesOfCoefficient(k));
}

// Writes a coefficient for each input whose quotient is accepted, reads both back, then explains
// the inputs that were refused. With a reference of 3.0 V and averages of 2.5 V and 1.0 V, input 1
// is sent about 1.2, while input 2 is below 1.5 V, is not written and gets a hint line.
void Logger::QXLogger_CalibrButtonClick() {
    Edit& edit = *m_c.QXLogger_CalibrateEdit;
    const std::optional<float> reference = ParseFloat(edit.text(), m_c.locale->decimalSeparator());
    // Text that does not parse is marked and ends the click before anything is sent, leaving the
    // coefficients and the hint unchanged.
    if (!reference) {
        edit.setTextInvalid(true);
        return;
    }
    edit.setTextInvalid(false);
    // Each input on its own: one skipped does not stop the other.
    const std::optional<float> k1 = CalibrationQuotient(*reference, m_state.Logger_Average_CH1);
    if (k1 && m_link.IsAttached(InstrumentKind::Logger)) {
        writeCoefficient(kCoefficientAddress_CH1, *k1);
    }
    const std::optional<float> k2 = CalibrationQuotient(*reference, m_state.Logger_Average_CH2);
    // Attachment is tested anew, so a logger gone since the first write is not sent the second.
    if (k2 && m_link.IsAttached(InstrumentKind::Logger)) {
        writeCoefficient(kCoefficientAddress_CH2, *k2);
    }
    // The coefficients in use are always those the instrument holds now.
    Logger_ReadCoefficients();
    // The hint says why an input was left as it was; nothing else shows it.
    std::string refusals;
    for (const auto& [input, average] :
         {std::pair{1, m_state.Logger_Average_CH1}, std::pair{2, m_state.Logger_Average_CH2}}) {
        const std::string why =
            CalibrationRefusal(input, *reference, average, m_c.locale->decimalSeparator());
        // Empty for an input whose quotient was accepted, so only a refused quotient adds a line.
        if (!why.empty()) {
            refusals += "\n" + why;
        }
    }
    // The read above has already drawn the hint without refusals, so it is drawn again only when
    // there are lines to add.
    if (!refusals.empty() && m_link.IsAttached(InstrumentKind::Logger)) {
        showCoefficients(refusals);
    }
}

// Only marks the text while it is being edited; the button click parses it again before using it.
void Logger::QXLogger_CalibrateEditChange() {
    Edit& edit = *m_c.QXLogger_CalibrateEdit;
    edit.setTextInvalid(!ParseFloat(edit.text(), m_c.locale->decimalSeparator()));
}

}  // namespace vantrel
