// Arrival and removal of instruments: the identity test, the kind by product string, and per kind
// the attachment slot (in Link). What the window shows and runs for a kind as it comes and goes
// (indicator, polling timer, coefficient reads) is the program's, told through the handlers.
//
// Arrival of a matching device whose channel opens: slot := device (replacing an attached one,
// whose channel is left as it is), then attached(kind). Removal of a device of a kind:
// removed(kind), then the slot's device (whichever it is) closed with errors ignored and the slot
// emptied; removed(kind) is told even when the slot was empty. A device failing the identity
// test, matching no kind, or whose channel won't open, changes nothing and tells nothing.
#pragma once

#include <functional>
#include <memory>

#include "link/diagnostic_log.h"
#include "link/identity.h"
#include "link/link.h"

namespace vantrel {

struct DiscoveryHandlers {
    std::function<void(InstrumentKind)> attached{};  // the slot holds the new device
    std::function<void(InstrumentKind)> removed{};   // the slot still holds its device, if any
};

class Discovery {
  public:
    Discovery(Link& link, DiscoveryHandlers handlers, AcceptedManufacturers accepted = {});

    void OnUSBConnect(const std::shared_ptr<HidDevice>& device);
    void OnUSBDisсonnect(const std::shared_ptr<HidDevice>& device);  // "с" is Cyrillic

    // Where refused devices and departures are told (nothing by default).
    void setLog(DiagnosticLog log) { m_log = std::move(log); }

  private:
    void tell(const std::string& line) const;

    Link& m_link;
    DiscoveryHandlers m_handlers;
    AcceptedManufacturers m_accepted;
    DiagnosticLog m_log;
};

}  // namespace vantrel
