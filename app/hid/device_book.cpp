#include "app/hid/device_book.h"

namespace vantrel::hid {

void DeviceBook::setArrivalHandler(HidDeviceController::DeviceHandler handler) {
    m_arrival = std::move(handler);
}

void DeviceBook::setRemovalHandler(HidDeviceController::DeviceHandler handler) {
    m_removal = std::move(handler);
}

void DeviceBook::nodeAdded(const std::string& key, const Factory& make) {
    if (m_devices.count(key) != 0) {
        return;
    }
    std::shared_ptr<HidDevice> device = make();
    if (!device) {
        return;
    }
    m_devices.emplace(key, device);
    if (m_arrival) {
        m_arrival(device);
    }
}

void DeviceBook::nodeRemoved(const std::string& key) {
    const auto it = m_devices.find(key);
    if (it == m_devices.end()) {
        return;
    }
    // Forgotten first: a handler that looks the key up already finds it gone.
    const std::shared_ptr<HidDevice> device = it->second;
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
    return it == m_devices.end() ? nullptr : it->second;
}

}  // namespace vantrel::hid
