#include "link/discovery.h"

namespace vantrel {

Discovery::Discovery(Link& link, std::array<KindAttachment, kInstrumentKinds> kinds,
                     AcceptedManufacturers accepted)
    : m_link(link), m_kinds(std::move(kinds)), m_accepted(std::move(accepted)) {}

KindAttachment& Discovery::of(InstrumentKind kind) {
    return m_kinds[static_cast<std::size_t>(kind)];
}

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
    KindAttachment& k = of(*kind);
    k.indicator->setFontColor(colors::Green);
    m_link.attach(*kind, device);
    if (k.readCoefficients) {
        k.readCoefficients();
    }
    // The coefficient reads may have met a device that vanished meanwhile; the timer follows the
    // slot so that a removal during the reads is not undone here.
    if (k.pollTimer && m_link.IsAttached(*kind)) {
        k.pollTimer->setEnabled(true);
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
    KindAttachment& k = of(*kind);
    k.indicator->setFontColor(colors::Red);
    if (k.pollTimer) {
        k.pollTimer->setEnabled(false);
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
