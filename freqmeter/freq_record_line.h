// The frequency meter's record line, written during one measuring tick while the meter's
// recording session is open: the head (date and time), then F and the state bit, then CR LF.
#pragma once

#include <cstdint>

#include "controls/services.h"
#include "recording/record_session.h"

namespace vantrel {

class FreqRecordLine {
public:
    FreqRecordLine(RecordSession& session, Clock& clock);

    // Tick step 5, once the answer is accepted: reads the date, then the time; writes the head.
    void writeHead();
    // Tick step 7, after the chart point: writes F and the state bit, then the line end.
    void writeRest(std::int32_t frequency, bool stateBit);

private:
    RecordSession& m_session;
    Clock& m_clock;
};

}  // namespace vantrel
