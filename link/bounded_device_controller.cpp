/*
 * Puts a bounded wrapper between an inner controller's devices and the program. An arrival makes
 * and records a wrapper before passing it on; a removal looks up that same wrapper, takes it out
 * of the map of present devices and remembers its worker, for which the next arrival of the same
 * device waits.
 */
#include "link/bounded_device_controller.h"

namespace vantrel {

BoundedDeviceController::BoundedDeviceController(HidDeviceController& inner,
                                                 std::chrono::milliseconds wait)
    : m_inner(inner), m_wait(wait) {
    // Both lambdas hold this, which is why the destructor must replace them.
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
    if (const auto retired = m_retired.find(device.get()); retired != m_retired.end()) {
        BoundedHidDevice::WaitIdleFor(retired->second, m_wait);
        m_retired.erase(retired);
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
    // Drops the workers that are gone, so the map does not grow with every device ever removed.
    std::erase_if(m_retired, [](const auto& entry) { return entry.second.expired(); });
    // Recorded before the handler runs, so a close that the handler queues is waited for at the
    // next arrival.
    m_retired[device.get()] = wrapper->worker();
    if (m_onRemoval) {
        m_onRemoval(wrapper);
    }
}

}  // namespace vantrel
