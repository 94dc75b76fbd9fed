// Reading the coefficients at attachment, the calibration button and the reference edit.
#include <optional>

#include "controls/services.h"
#include "logger/logger.h"
#include "logger/logger_calibration.h"
#include "numbers/parse_float.h"

namespace vantrel {

void Logger::Logger_ReadCoefficients() {
    LoggerState& s = m_state;
    if (!m_link.IsAttached(InstrumentKind::Logger)) {
        return;
    }
    CommandFrame& frame = s.Logger_CalibReadFrame;
    float* const coefficients[] = {&s.Logger_Coefficient_CH1, &s.Logger_Coefficient_CH2};
    const std::uint8_t addresses[] = {kCoefficientAddress_CH1, kCoefficientAddress_CH2};
    for (int input = 0; input < 2; ++input) {
        std::optional<CoefficientBytes> read = CoefficientBytes{};
        for (std::uint8_t i = 0; i < 4; ++i) {
            // Bytes 5 and 6 go out as the previous answer left them.
            frame[0] = command::CoefficientRead;
            frame[1] = m_link.NextSequence(InstrumentKind::Logger);
            frame[2] = static_cast<std::uint8_t>(addresses[input] + i);
            frame[3] = 0;
            frame[4] = 0;
            SetFrameChecksum(frame);
            if (!m_link.WriteFrame(InstrumentKind::Logger, frame) ||
                !m_link.ReadFrame(InstrumentKind::Logger, frame)) {
                read.reset();
                break;
            }
            (*read)[i] = frame[4];
        }
        *coefficients[input] = CoefficientInUse(read);
    }
}

void Logger::writeCoefficient(std::uint8_t address, float k) {
    CommandFrame& frame = m_state.Logger_CalibWriteFrame;
    const CoefficientBytes bytes = BytesOfCoefficient(k);
    for (std::uint8_t i = 0; i < 4; ++i) {
        frame[0] = command::CoefficientWrite;
        frame[1] = m_link.NextSequence(InstrumentKind::Logger);
        frame[2] = static_cast<std::uint8_t>(address + i);
        frame[3] = 0;
        frame[4] = bytes[i];
        frame[5] = 0;
        frame[6] = 0;
        SetFrameChecksum(frame);
        if (!m_link.WriteFrame(InstrumentKind::Logger, frame)) {
            return;
        }
    }
}

void Logger::QXLogger_CalibrButtonClick() {
    Edit& edit = *m_c.QXLogger_CalibrateEdit;
    const std::optional<float> reference = ParseFloat(edit.text(), m_c.locale->decimalSeparator());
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
    if (k2 && m_link.IsAttached(InstrumentKind::Logger)) {
        writeCoefficient(kCoefficientAddress_CH2, *k2);
    }
    // The coefficients in use are always those the instrument holds now.
    Logger_ReadCoefficients();
}

void Logger::QXLogger_CalibrateEditChange() {
    Edit& edit = *m_c.QXLogger_CalibrateEdit;
    edit.setTextInvalid(!ParseFloat(edit.text(), m_c.locale->decimalSeparator()));
}

}  // namespace vantrel
