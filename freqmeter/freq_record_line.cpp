#include "freqmeter/freq_record_line.h"

#include "recording/record_text.h"

namespace vantrel {

FreqRecordLine::FreqRecordLine(RecordSession& session, Clock& clock)
    : m_session(session), m_clock(clock) {}

void FreqRecordLine::writeHead() {
    const auto [date, time] = m_clock.now();  // one reading: the pair is a real moment
    if (!m_session.isOpen()) {
        return;
    }
    m_text.clear();
    AppendTimeStamp(m_text, date, time);
    m_session.beginLine();
    m_session.write(m_text);
}

void FreqRecordLine::writeRest(std::int32_t frequency, bool stateBit) {
    if (!m_session.isOpen()) {
        return;
    }
    m_text.clear();
    AppendDecimal(m_text, frequency);
    m_text += stateBit ? ";1" : ";0";
    m_session.write(m_text);
    m_session.endLine();
}

}  // namespace vantrel
