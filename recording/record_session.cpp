#include "recording/record_session.h"

namespace vantrel {

RecordSession::RecordSession(char prefix, Label& nameLabel, Button& startStop, Clock& clock)
    : m_prefix(prefix), m_label(nameLabel), m_button(startStop), m_clock(clock) {}

RecordSession::~RecordSession() {
    close();
}

void RecordSession::StartStopClick() {}
void RecordSession::close() {}
bool RecordSession::isOpen() const {
    return false;
}
void RecordSession::write(std::string_view /*bytes*/) {}

}  // namespace vantrel
