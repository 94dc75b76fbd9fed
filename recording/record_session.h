// One instrument's recording session: its record file (closed, open or failed), prefix letter,
// name label and Start/Stop button.
#pragma once

#include "controls/controls.h"
#include "controls/services.h"

namespace vantrel {

class RecordSession {
  public:
    RecordSession(char prefix, Label& nameLabel, Button& startStop, Clock& clock);

    void StartStopClick();
    // Closes the file if it is open; the state becomes closed.
    void close();

  private:
    char m_prefix;
    Label& m_label;
    Button& m_button;
    Clock& m_clock;
};

}  // namespace vantrel
