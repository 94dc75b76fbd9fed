#include "logger/logger_record_line.h"

namespace vantrel {

LoggerRecordLine::LoggerRecordLine(RecordSession& session, Clock& clock, Locale& locale)
    : m_session(session), m_clock(clock), m_locale(locale) {}

void LoggerRecordLine::writeTimeStamp() {}
void LoggerRecordLine::formValues(const CommandFrame& /*answer*/, float /*coefficientCH1*/,
                                  float /*coefficientCH2*/) {}
void LoggerRecordLine::writeRestAndLineEnd() {}

}  // namespace vantrel
