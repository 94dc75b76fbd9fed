// Arrival and removal of instruments: the identity test, the kind by product string, and per kind
// the attachment slot (in Link), the indicator label and the polling timer.
//
// Arrival of a matching device whose channel opens: label green, slot := device (replacing an
// attached one, whose channel is left as it is), coefficients read, then the polling timer on.
// Removal of a device of a kind: label red, timer off, the slot's device (whichever it is)
// closed with errors ignored, slot emptied. A device failing the identity test, matching no
// kind, or whose channel won't open, changes nothing.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "controls/controls.h"
#include "link/identity.h"
#include "link/link.h"

namespace vantrel {

struct KindAttachment {
    Label* indicator = nullptr;
    Timer* pollTimer = nullptr;                // null for the generator
    std::function<void()> readCoefficients{};  // empty for the generator
};

class Discovery {
  public:
    Discovery(Link& link, std::array<KindAttachment, kInstrumentKinds> kinds,
              AcceptedManufacturers accepted = {});

    void OnUSBConnect(const std::shared_ptr<HidDevice>& device);
    void OnUSBDisсonnect(const std::shared_ptr<HidDevice>& device);  // "с" is Cyrillic

  private:
    KindAttachment& of(InstrumentKind kind);

    Link& m_link;
    std::array<KindAttachment, kInstrumentKinds> m_kinds;
    AcceptedManufacturers m_accepted;
};

}  // namespace vantrel
