#include "logger/logger_record_line.h"

#include <initializer_list>

#include "logger/logger_decode.h"
#include "numbers/format_fixed.h"
#include "recording/record_text.h"

namespace vantrel {

LoggerRecordLine::LoggerRecordLine(RecordSession& session, Clock& clock, Locale& locale)
    : m_session(session), m_clock(clock), m_locale(locale) {}

void LoggerRecordLine::writeTimeStamp() {
    m_haveValues = false;
    if (!m_session.isOpen()) {
        return;
    }
    const auto [date, time] = m_clock.now();  // one reading: the pair is a real moment
    m_stamp.clear();
    AppendTimeStamp(m_stamp, date, time);
    m_session.beginLine();
    m_session.write(m_stamp);
}

void LoggerRecordLine::formValues(std::uint8_t status, const LoggerDataValues& v,
                                  float coefficientCH1, float coefficientCH2) {
    if (!m_session.isOpen()) {
        return;
    }
    const char separator = m_locale.decimalSeparator();
    const LoggerMode mode = LoggerModeOf(status);
    const double c1 = coefficientCH1;
    const double c2 = coefficientCH2;
    // Voltages: 2 decimals (4 significant digits) at 8 bits, 3 (5 significant) at 10 bits.
    const int precision = IsEightBit(mode) ? 4 : 5;
    const int decimals = IsEightBit(mode) ? 2 : 3;

    m_values.clear();
    AppendDecimal(m_values, status);
    const auto volts = [&](std::initializer_list<double> values) {
        for (const double x : values) {
            m_values += ';';
            m_values += FormatFixed(x, precision, decimals, separator);
        }
    };
    const auto coefficient = [&](double c) {
        m_values += ';';
        m_values += FormatFixed(c, 4, 3, separator);
    };
    switch (mode) {
        case LoggerMode::EightBit:
        case LoggerMode::EightBitPeak:
            volts({c1 * v.D3, c1 * v.D4});
            coefficient(c1);
            volts({c2 * v.D5, c2 * v.D6});
            coefficient(c2);
            break;
        case LoggerMode::TenBit:
            volts({c1 * v.U1});
            coefficient(c1);
            volts({c2 * v.U2});
            coefficient(c2);
            break;
        case LoggerMode::TenBitPeakInput1:
            volts({c1 * v.U1, c1 * v.U2});
            coefficient(c1);
            break;
        case LoggerMode::TenBitPeakInput2:
            volts({c2 * v.U1, c2 * v.U2});
            coefficient(c2);
            break;
    }
    m_haveValues = true;
}

void LoggerRecordLine::writeRestAndLineEnd() {
    if (m_session.isOpen()) {
        if (m_haveValues) {
            m_session.write(m_values);
        }
        m_session.endLine();
    }
    m_haveValues = false;
}

}  // namespace vantrel
