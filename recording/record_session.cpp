#include "recording/record_session.h"

namespace vantrel {

RecordSession::RecordSession(char prefix, Label& nameLabel, Button& startStop, Clock& clock)
    : m_prefix(prefix), m_label(nameLabel), m_button(startStop), m_clock(clock) {}

void RecordSession::StartStopClick() {}
void RecordSession::close() {}

}  // namespace vantrel
