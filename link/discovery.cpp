#include "link/discovery.h"

namespace vantrel {

Discovery::Discovery(Link& link, DiscoveryHandlers handlers, AcceptedManufacturers accepted)
    : m_link(link), m_handlers(std::move(handlers)), m_accepted(std::move(accepted)) {}

void Discovery::OnUSBConnect(const std::shared_ptr<HidDevice>& device) {
    if (!device || !PassesIdentityTest(*device, m_accepted)) {
        return;
    }
    const std::optional<InstrumentKind> kind = KindOfProduct(device->productString());
    if (!kind) {
        return;
    }
    bool open = false;
    try {
        open = device->openChannel();
    } catch (...) {
        open = false;
    }
    if (!open) {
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
    if (m_handlers.removed) {
        m_handlers.removed(*kind);
    }
    if (std::shared_ptr<HidDevice> held = m_link.detach(*kind)) {
        try {
            held->closeChannel();
        } catch (...) {
            // A channel that fails to close is gone all the same.
        }
    }
}

}  // namespace vantrel
