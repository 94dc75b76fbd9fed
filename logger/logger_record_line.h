// The logger's record line, written in three pieces during one acquisition tick while the
// logger's recording session is open, each piece in one write:
//
//   time stamp   DDMMYYYY;HHMMSSmmm;   local date and time of the tick (one clock reading)
//   values text  S;fields...           the status byte and the calibrated values, by mode:
//       8-bit, with or without peak    C1*D3;C1*D4;C1;C2*D5;C2*D6;C2
//       10-bit                         C1*U1;C1;C2*U2;C2
//       10-bit, peak, input 1          C1*U1;C1*U2;C1
//       10-bit, peak, input 2          C2*U1;C2*U2;C2
//   line end     CR LF
//
// Voltages take two decimals at 8-bit resolution and three at 10-bit, coefficients three, all
// with the locale's decimal separator. An answer without samples writes no values text: its
// line is the bare time stamp and the line end (05032013;090703045; CR LF).
//
// Every accepted answer is also told to the session's reading observer at the end of its tick,
// with or without a file: the same clock reading, the mode and the line's values by name
// (v1, k1, v2, k2 at 10 bits; v1a, v1b, k1, v2a, v2b, k2 at 8 bits; v1min, v1max, k1 or v2min,
// v2max, k2 for a single input with the peak detector), no values for an answer without
// samples.
#pragma once

#include <cstdint>
#include <string>

#include "controls/services.h"
#include "logger/logger_decode.h"
#include "recording/record_session.h"

namespace vantrel {

class LoggerRecordLine {
  public:
    LoggerRecordLine(RecordSession& session, Clock& clock, Locale& locale);

    // For every accepted measurement answer, before anything else of the line: while the
    // session is open, reads the clock once and writes the time stamp.
    void writeTimeStamp();
    // For an answer with samples, once the tick has decoded it: forms the values text from the
    // answer's status byte, its decoded values and the coefficients in use (nothing while the
    // session is closed).
    void formValues(std::uint8_t status, const LoggerDataValues& values, float coefficientCH1,
                    float coefficientCH2);
    // At the end of the tick: writes the values text formed in this tick (if any) and the line
    // end.
    void writeRestAndLineEnd();
    // A tick whose fetch failed: no line, the session's label shows the silence.
    void instrumentSilent() { m_session.instrumentSilent(); }

  private:
    RecordSession& m_session;
    Clock& m_clock;
    Locale& m_locale;
    std::string m_stamp;
    std::string m_values;
    bool m_haveValues = false;
    bool m_observing = false;  // this tick's reading goes to the session's observer
    Reading m_reading;
};

}  // namespace vantrel
