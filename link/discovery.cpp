/*
 * Turns device arrivals and removals into changes of the Link's slots and calls of the program's
 * handlers. An arrival passes three gates in turn: the identity test, a known product string and a
 * channel that opens. A refusal at one of them is logged and leaves slot and handlers alone. A
 * removal goes through the first two again, silently.
 */
#include "link/discovery.h"

#include <cstdio>

namespace vantrel {

namespace {

// "20a0:4173 \"maker\" \"product\"": how a device is named in the log.
std::string describe(HidDevice& device) {
    // Two 16-bit IDs take at most four hex digits each, so the text is 9 characters and the final
    // null.
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", device.vendorId(), device.productId());
    return std::string(ids) + " \"" + device.manufacturerString() + "\" \"" +
           device.productString() + "\"";
}

}  // namespace

void Discovery::tell(const std::string& line) const {
    if (m_log) {
        m_log(line);
    }
}

Discovery::Discovery(Link& link, DiscoveryHandlers handlers, AcceptedManufacturers accepted)
    : m_link(link), m_handlers(std::move(handlers)), m_accepted(std::move(accepted)) {}

void Discovery::OnUSBConnect(const std::shared_ptr<HidDevice>& device) {
    if (!device) {
        return;
    }
    if (!PassesIdentityTest(*device, m_accepted)) {
        tell("refused " + describe(*device) + ": identity test failed");
        return;
    }
    const std::optional<InstrumentKind> kind = KindOfProduct(device->productString());
    if (!kind) {
        tell("refused " + describe(*device) + ": unknown product string");
        return;
    }
    bool open = false;
    try {
        open = device->openChannel();
    } catch (...) {
        // An open that throws is refused like one that returns false.
        open = false;
    }
    if (!open) {
        tell(std::string(KindName(*kind)) + " " + describe(*device) + ": channel would not open");
        return;
    }
    m_link.attach(*kind, device);
    if (m_handlers.attached) {
        m_handlers.attached(*kind);
    }
}

void Discovery::OnUSBDisсonnect(const std::shared_ptr<HidDevice>& device) {
    if (!device || !PassesIdentityTest(*device, m_accepted)) {
        return;
    }
    const std::optional<InstrumentKind> kind = KindOfProduct(device->productString());
    if (!kind) {
        return;
    }
    tell(std::string(KindName(*kind)) + " " + describe(*device) + ": gone");
    // Told before detach, while the handler can still reach the device through the link.
    if (m_handlers.removed) {
        m_handlers.removed(*kind);
    }
    // The slot is already empty when the close runs, so a throwing close cannot leave the device
    // attached.
    if (std::shared_ptr<HidDevice> held = m_link.detach(*kind)) {
        try {
            held->closeChannel();
        } catch (...) {
            // A channel that fails to close is gone all the same.
        }
    }
}

}  // namespace vantrel
