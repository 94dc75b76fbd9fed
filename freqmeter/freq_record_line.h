// The frequency meter's record line, written during one measuring tick while the meter's
// recording session is open, in three writes:
//
//   head   DDMMYYYY;HHMMSSmmm;   local date and time of the tick (one clock reading)
//   rest   F;B                   F the calibrated frequency in whole hertz, B the state bit 0/1
//   end    CR LF
//
// Each such reading is also told to the session's reading observer (with or without a file).
//
// Example: 05032013;090703045;1000;1 CR LF.
#pragma once

#include <cstdint>
#include <string>

#include "controls/services.h"
#include "recording/record_session.h"

namespace vantrel {

class FreqRecordLine {
  public:
    FreqRecordLine(RecordSession& session, Clock& clock);

    // Once the tick has accepted a measurement answer: reads the clock once; writes the head
    // while the session is open.
    void writeHead();
    // A tick whose fetch failed: no line, the session's label shows the silence.
    void instrumentSilent() { m_session.instrumentSilent(); }
    // After the tick's chart point: writes F and the state bit, then the line end, while the
    // session is open.
    void writeRest(std::int32_t frequency, bool stateBit);

  private:
    RecordSession& m_session;
    Clock& m_clock;
    LocalDateTime m_at;  // the clock reading of the tick's head
    std::string m_text;  // kept between ticks for its capacity only
};

}  // namespace vantrel
