#include "link/bounded_device_controller.h"

namespace vantrel {

BoundedDeviceController::BoundedDeviceController(HidDeviceController& inner,
                                                 std::chrono::milliseconds wait)
    : m_inner(inner), m_wait(wait) {
    inner.setArrivalHandler([this](const std::shared_ptr<HidDevice>& d) { arrived(d); });
    inner.setRemovalHandler([this](const std::shared_ptr<HidDevice>& d) { removed(d); });
}

BoundedDeviceController::~BoundedDeviceController() {
    m_inner.setArrivalHandler({});
    m_inner.setRemovalHandler({});
}

std::shared_ptr<BoundedHidDevice> BoundedDeviceController::wrapperOf(const HidDevice& inner) const {
    const auto found = m_wrappers.find(&inner);
    return found == m_wrappers.end() ? nullptr : found->second;
}

void BoundedDeviceController::arrived(const std::shared_ptr<HidDevice>& device) {
    if (!device) {
        return;
    }
    auto wrapper = std::make_shared<BoundedHidDevice>(device, m_wait);
    m_wrappers[device.get()] = wrapper;
    if (m_onArrival) {
        m_onArrival(wrapper);
    }
}

void BoundedDeviceController::removed(const std::shared_ptr<HidDevice>& device) {
    const auto found = m_wrappers.find(device.get());
    if (found == m_wrappers.end()) {
        return;
    }
    const std::shared_ptr<BoundedHidDevice> wrapper = found->second;
    m_wrappers.erase(found);
    if (m_onRemoval) {
        m_onRemoval(wrapper);
    }
}

}  // namespace vantrel
