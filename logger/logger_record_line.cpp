/*
 * Builds one line for the session's file and one Reading for its observer from the same tick.
 * writeTimeStamp comes first and resets what the last tick left, formValues follows only for an
 * answer with samples, and writeRestAndLineEnd hands over the reading and closes the line. File
 * and observer are independent, so each step checks for both and either can be there without the
 * other.
 */
#include "logger/logger_record_line.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "logger/logger_decode.h"
#include "numbers/format_fixed.h"
#include "recording/record_text.h"

namespace vantrel {

LoggerRecordLine::LoggerRecordLine(RecordSession& session, Clock& clock, Locale& locale)
    : m_session(session), m_clock(clock), m_locale(locale) {}

void LoggerRecordLine::writeTimeStamp() {
    m_haveValues = false;
    m_reading.count = 0;
    m_reading.mode = {};
    // No status byte can be -1, so it marks a reading for which formValues did not run.
    m_reading.status = -1;
    // Settled here for the whole tick: an observer that turns up later waits for the next tick,
    // whose reading will have its own time.
    m_observing = m_session.readingObserver() != nullptr;
    if (!m_session.isOpen() && !m_observing) {
        return;
    }
    const LocalDateTime now = m_clock.now();  // one reading: the pair is a real moment
    m_reading.at = now;
    if (!m_session.isOpen()) {
        return;
    }
    const auto& [date, time] = now;
    m_stamp.clear();
    AppendTimeStamp(m_stamp, date, time);
    m_session.beginLine();
    m_session.write(m_stamp);
}

void LoggerRecordLine::formValues(std::uint8_t status, const LoggerDataValues& v,
                                  float coefficientCH1, float coefficientCH2) {
    const bool writing = m_session.isOpen();
    if (!writing && !m_observing) {
        return;
    }
    const char separator = m_locale.decimalSeparator();
    const LoggerMode mode = LoggerModeOf(status);
    // Widened so that the products below are formed in double and go to the formatting without a
    // rounding to float.
    const double c1 = coefficientCH1;
    const double c2 = coefficientCH2;
    // Voltages: 2 decimals (4 significant digits) at 8 bits, 3 (5 significant) at 10 bits.
    const int precision = IsEightBit(mode) ? 4 : 5;
    const int decimals = IsEightBit(mode) ? 2 : 3;

    m_values.clear();
    AppendDecimal(m_values, status);
    m_reading.status = status;
    m_reading.count = 0;
    // Adds one field to the text and to the reading together, which keeps their order and numbers
    // the same. The semicolon leads each field because the status byte already stands first in the
    // text. The index is not checked, so Reading's array needs room for the longest mode, six
    // values at 8 bits.
    const auto value = [&](std::string_view name, std::string_view unit, double x, int p, int d) {
        if (writing) {
            m_values += ';';
            m_values += FormatFixed(x, p, d, separator);
        }
        m_reading.values[m_reading.count++] = {name, unit, x, p, d};
    };
    const auto volts = [&](std::initializer_list<std::pair<std::string_view, double>> values) {
        for (const auto& [name, x] : values) {
            value(name, "V", x, precision, decimals);
        }
    };
    const auto coefficient = [&](std::string_view name, double c) { value(name, "", c, 4, 3); };
    switch (mode) {
        case LoggerMode::EightBit:
        case LoggerMode::EightBitPeak:
            m_reading.mode = mode == LoggerMode::EightBit ? "8bit" : "8bit-peak";
            volts({{"v1a", c1 * v.D3}, {"v1b", c1 * v.D4}});
            coefficient("k1", c1);
            volts({{"v2a", c2 * v.D5}, {"v2b", c2 * v.D6}});
            coefficient("k2", c2);
            break;
        case LoggerMode::TenBit:
            m_reading.mode = "10bit";
            volts({{"v1", c1 * v.U1}});
            coefficient("k1", c1);
            volts({{"v2", c2 * v.U2}});
            coefficient("k2", c2);
            break;
        case LoggerMode::TenBitPeakInput1:
            m_reading.mode = "10bit-peak-input1";
            volts({{"v1min", c1 * v.U1}, {"v1max", c1 * v.U2}});
            coefficient("k1", c1);
            break;
        case LoggerMode::TenBitPeakInput2:
            m_reading.mode = "10bit-peak-input2";
            volts({{"v2min", c2 * v.U1}, {"v2max", c2 * v.U2}});
            coefficient("k2", c2);
            break;
    }
    // With only an observer present, m_values holds just the status byte; the flag stays false so
    // that this fragment cannot reach a file.
    m_haveValues = writing;
}

void LoggerRecordLine::writeRestAndLineEnd() {
    if (m_observing) {
        // The pointer is fetched again instead of being kept from the start of the tick, so an
        // observer removed in between is not called.
        if (ReadingObserver* observer = m_session.readingObserver()) {
            observer->reading(m_reading);
        }
        m_observing = false;
    }
    if (m_session.isOpen()) {
        if (m_haveValues) {
            m_session.write(m_values);
        }
        m_session.endLine();
    }
    m_haveValues = false;
}

}  // namespace vantrel
