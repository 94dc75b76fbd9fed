#include "freqmeter/freq_record_line.h"

namespace vantrel {

FreqRecordLine::FreqRecordLine(RecordSession& session, Clock& clock)
    : m_session(session), m_clock(clock) {}

void FreqRecordLine::writeHead() {}
void FreqRecordLine::writeRest(std::int32_t /*frequency*/, bool /*stateBit*/) {}

}  // namespace vantrel
