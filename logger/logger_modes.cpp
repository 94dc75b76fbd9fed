// The mode boxes, the mirroring of the instrument's status byte into them, and the polling
// period.
#include "logger/logger.h"
#include "logger/logger_decode.h"

namespace vantrel {

namespace {

void setBit(std::uint8_t& byte, std::uint8_t mask, bool on) {
    byte = static_cast<std::uint8_t>(on ? (byte | mask) : (byte & ~mask));
}

}  // namespace

void Logger::CheckBox_ControlClick(const Control* sender) {
    LoggerState& s = m_state;
    if (!m_link.IsAttached(InstrumentKind::Logger)) {
        return;  // the box shows its new state; the mode byte waits for the instrument
    }
    s.Logger_ModeFrame[0] = command::Control;
    s.Logger_ModeFrame[1] = m_link.NextSequence(InstrumentKind::Logger);
    std::uint8_t& mode = s.Logger_ModeByte;
    if (sender == m_c.QXLogger_10bit) {
        setBit(mode, logger_status::EightBit, !m_c.QXLogger_10bit->checked());
    } else if (sender == m_c.QXLogger_8bit) {
        setBit(mode, logger_status::EightBit, m_c.QXLogger_8bit->checked());
    } else if (sender == m_c.QXLogger_Peak) {
        setBit(mode, logger_status::Peak, m_c.QXLogger_Peak->checked());
    } else if (sender == m_c.QXLogger_CH1) {
        setBit(mode, logger_status::Input2, !m_c.QXLogger_CH1->checked());
    } else {
        // QXLogger_CH2, and FiltrMinMax, whose click re-sends the mode as it stands.
        setBit(mode, logger_status::Input2, m_c.QXLogger_CH2->checked());
    }
    sendMode();
}

void Logger::sendMode() {
    LoggerState& s = m_state;
    s.Logger_ModeFrame[2] = s.Logger_ModeByte;
    SetFrameChecksum(s.Logger_ModeFrame);
    m_link.WriteFrame(InstrumentKind::Logger, s.Logger_ModeFrame);
}

void Logger::mirrorStatus(std::uint8_t status) {
    // A fixed order: 10bit before 8bit, then Peak, then CH1 before CH2.
    if ((status & logger_status::EightBit) != 0) {
        m_c.QXLogger_10bit->setChecked(false);
        m_c.QXLogger_8bit->setChecked(true);
    } else {
        m_c.QXLogger_10bit->setChecked(true);
        m_c.QXLogger_8bit->setChecked(false);
    }
    m_c.QXLogger_Peak->setChecked((status & logger_status::Peak) != 0);
    if ((status & logger_status::Input2) != 0) {
        m_c.QXLogger_CH1->setChecked(false);
        m_c.QXLogger_CH2->setChecked(true);
    } else {
        m_c.QXLogger_CH1->setChecked(true);
        m_c.QXLogger_CH2->setChecked(false);
    }
}

void Logger::Logger_Period_JvSpinEditChange(const Control* /*sender*/) {
    m_c.QXLogger_MainTimer->setInterval(PollingPeriodOf(*m_c.Logger_Period_JvSpinEdit));
}

}  // namespace vantrel
