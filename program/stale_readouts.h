// The stale look of the instruments' panels. While an instrument is absent (unplugged) or does
// not answer (its transfers run out of their bounded wait), its panel's readouts keep their last
// values, greyed (Label/Edit::setStale), not cleared; the next fresh reading shows them in their
// own colours again. While it does not answer, its indicator label's hint says so on a line of its
// own under the layout's hint; the label's colour follows the attachment as before.
//
// Everything runs on the user-interface thread: the program calls absent() at a removal,
// answering() when the link tells that a device stopped or resumed answering, fresh() when a tick
// has put a new reading into the readouts.
#pragma once

#include "texts/ui_text.h"

#include <array>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "link/command_frame.h"

namespace vantrel {

// The line the indicator's hint gains while its instrument does not answer.
inline constexpr const char* kNotAnsweringHint =
    VANTREL_TEXT("Indicators", "Устройство не отвечает");

class StaleReadouts {
  public:
    struct Panel {
        Label* indicator = nullptr;
        std::vector<Label*> labels{};  // the readouts, none for the generator
        std::vector<Edit*> edits{};
    };

    // One panel per kind, in InstrumentKind order. The indicators' hints at this moment are
    // their plain hints.
    explicit StaleReadouts(std::array<Panel, kInstrumentKinds> panels);

    void absent(InstrumentKind kind);
    void answering(InstrumentKind kind, bool answering);
    void fresh(InstrumentKind kind);

  private:
    void setStale(InstrumentKind kind, bool stale);

    std::array<Panel, kInstrumentKinds> m_panels;
    std::array<std::string, kInstrumentKinds> m_plainHints;
};

}  // namespace vantrel
