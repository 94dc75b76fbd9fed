// What the window shows and runs for each kind of instrument as it comes and goes, told by
// Discovery: the indicator label, the polling timer and the coefficient reads.
//
// Attached: label green, coefficients read, then the polling timer on, provided the slot still
// holds a device (the reads may have met a device that vanished meanwhile, and a removal during
// the reads must not be undone here). Removed: label red, timer off.
#pragma once

#include <array>
#include <functional>

#include "controls/controls.h"
#include "link/link.h"

namespace vantrel {

struct KindAttachment {
    Label* indicator = nullptr;
    Timer* pollTimer = nullptr;                // null for the generator
    std::function<void()> readCoefficients{};  // empty for the generator
};

class InstrumentAttachments {
  public:
    // One entry per kind, in InstrumentKind order.
    InstrumentAttachments(const Link& link, std::array<KindAttachment, kInstrumentKinds> kinds);

    // Called from Discovery's arrival and removal handlers (Program wires them, adding what a
    // removal does beyond the label and the timer).
    void attached(InstrumentKind kind);
    void removed(InstrumentKind kind);

  private:
    KindAttachment& of(InstrumentKind kind);

    const Link& m_link;
    std::array<KindAttachment, kInstrumentKinds> m_kinds;
};

}  // namespace vantrel
