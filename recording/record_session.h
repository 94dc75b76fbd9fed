// One instrument's recording session: its record file (closed, open or failed), prefix letter,
// name label and Start/Stop button. The acquisition cycles append their record lines through
// write() while isOpen().
#pragma once

#include <string_view>

#include "controls/controls.h"
#include "controls/services.h"

namespace vantrel {

class RecordSession {
  public:
    RecordSession(char prefix, Label& nameLabel, Button& startStop, Clock& clock);
    RecordSession(const RecordSession&) = delete;
    RecordSession& operator=(const RecordSession&) = delete;
    ~RecordSession();

    // The Start/Stop button's click.
    void StartStopClick();
    // Closes the file if it is open; the state becomes closed.
    void close();

    // True only in the state open.
    bool isOpen() const;
    // Hands the bytes to the operating system at once, in one write (a short write is completed,
    // an interrupted one retried). Does nothing unless open.
    void write(std::string_view bytes);

  private:
    char m_prefix;
    Label& m_label;
    Button& m_button;
    Clock& m_clock;
};

}  // namespace vantrel
