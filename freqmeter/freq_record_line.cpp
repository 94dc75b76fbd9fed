/*
 * Writes a record line in two halves and reports the same reading to an observer. writeHead has to
 * run first in each tick, because writeRest takes the time from m_at.
 */
#include "freqmeter/freq_record_line.h"

#include "recording/record_text.h"

namespace vantrel {

FreqRecordLine::FreqRecordLine(RecordSession& session, Clock& clock)
    : m_session(session), m_clock(clock) {}

void FreqRecordLine::writeHead() {
    const LocalDateTime now = m_clock.now();  // one reading: the pair is a real moment
    // Stored before the open check, since an observer gets the reading even when no file is open.
    m_at = now;
    if (!m_session.isOpen()) {
        return;
    }
    const auto& [date, time] = now;
    m_text.clear();
    AppendTimeStamp(m_text, date, time);
    m_session.beginLine();
    m_session.write(m_text);
}

void FreqRecordLine::writeRest(std::int32_t frequency, bool stateBit) {
    if (ReadingObserver* observer = m_session.readingObserver()) {
        Reading r;
        r.source = ReadingSource::Meter;
        r.at = m_at;
        r.mode = "frequency";
        r.values[0] = {"frequency", "Hz", static_cast<double>(frequency), 0, 0};
        r.values[1] = {"state", "", stateBit ? 1.0 : 0.0, 0, 0};
        r.count = 2;
        observer->reading(r);
    }
    if (!m_session.isOpen()) {
        return;
    }
    // The head has already been written, so the buffer starts again; 1000 with the bit set becomes
    // "1000;1".
    m_text.clear();
    AppendDecimal(m_text, frequency);
    m_text += stateBit ? ";1" : ";0";
    m_session.write(m_text);
    m_session.endLine();
}

}  // namespace vantrel
