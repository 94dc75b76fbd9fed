// The logger's record line, written in three pieces during one acquisition tick while the
// logger's recording session is open: the time stamp, the values text of the answer's mode, and
// the line end.
#pragma once

#include "controls/services.h"
#include "link/command_frame.h"
#include "recording/record_session.h"

namespace vantrel {

class LoggerRecordLine {
public:
    LoggerRecordLine(RecordSession& session, Clock& clock, Locale& locale);

    // Tick step 6, for every accepted measurement answer: reads the date, then the time, and
    // writes the time stamp.
    void writeTimeStamp();
    // Tick step 13, for an answer with samples: forms the values text from the answer and the
    // coefficients in use.
    void formValues(const CommandFrame& answer, float coefficientCH1, float coefficientCH2);
    // Tick step 15: writes the values text formed in this tick (if any) and the line end.
    void writeRestAndLineEnd();

private:
    RecordSession& m_session;
    Clock& m_clock;
    Locale& m_locale;
};

}  // namespace vantrel
