#include "app/hid/device_book.h"

namespace vantrel::hid {

void DeviceBook::setArrivalHandler(ArrivalHandler handler) {
    m_arrival = std::move(handler);
}

void DeviceBook::setRemovalHandler(HidDeviceController::DeviceHandler handler) {
    m_removal = std::move(handler);
}

void DeviceBook::nodeAdded(const std::string& key, const Factory& make) {
    if (m_devices.count(key) != 0) {
        return;
    }
    BookedNode node = make();
    if (!node.device) {
        return;
    }
    const BookedNode& kept = m_devices.emplace(key, std::move(node)).first->second;
    if (m_arrival) {
        m_arrival(kept);
    }
}

void DeviceBook::nodeRemoved(const std::string& key) {
    const auto it = m_devices.find(key);
    if (it == m_devices.end()) {
        return;
    }
    // Forgotten first: a handler that looks the key up already finds it gone.
    const std::shared_ptr<HidDevice> device = it->second.device;
    m_devices.erase(it);
    if (m_removal) {
        m_removal(device);
    }
    try {
        device->closeChannel();
    } catch (...) {
        // The node is gone; a channel that fails to close holds nothing that still works.
    }
}

std::shared_ptr<HidDevice> DeviceBook::find(const std::string& key) const {
    const auto it = m_devices.find(key);
    return it == m_devices.end() ? nullptr : it->second.device;
}

const BookedNode* DeviceBook::entryOf(const HidDevice& device) const {
    for (const auto& [key, node] : m_devices) {
        if (node.device.get() == &device) {
            return &node;
        }
    }
    return nullptr;
}

}  // namespace vantrel::hid
