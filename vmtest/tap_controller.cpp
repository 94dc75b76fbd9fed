/*
 * Records what passes between the real HID service and the program. TapController registers its
 * own handlers with the service, wraps each arriving device in a TapDevice and passes that on; a
 * removal is translated back to the same tap through a map keyed by the real device's address. The
 * public vectors and counters grow as this happens.
 */
#include "vmtest/tap_controller.h"

#include <algorithm>
#include <chrono>

namespace vantrel::vmtest {

bool TapDevice::sendFeatureReport(const HidFeatureReport& report) {
    const bool ok = m_real->sendFeatureReport(report);
    if (ok) {
        sent.push_back(report);
    } else {
        ++failedSends;
    }
    return ok;
}

bool TapDevice::getFeatureReport(HidFeatureReport& report) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = m_real->getFeatureReport(report);
    const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
    longestGetMs = std::max(longestGetMs, ms);
    if (ok) {
        received.push_back(report);
    } else {
        ++failedGets;
        lastFailedGetMs = ms;
        longestFailedGetMs = std::max(longestFailedGetMs, ms);
    }
    return ok;
}

// Both handlers capture this, so the service must not call them once the controller is gone.
TapController::TapController(HidDeviceController& service) {
    service.setArrivalHandler([this](const std::shared_ptr<HidDevice>& device) {
        if (++m_arrivals[device.get()] > 1) {
            faults.emplace_back("a device arrived twice");
        }
        auto tap = std::make_shared<TapDevice>(device);
        m_present[device.get()] = tap;
        // Keeping the tap here also keeps the real device alive, so its address can't return as
        // another device's and count as a second arrival.
        arrived.push_back(tap);
        if (m_arrival) {
            m_arrival(tap);
        }
    });
    service.setRemovalHandler([this](const std::shared_ptr<HidDevice>& device) {
        const auto it = m_present.find(device.get());
        if (it == m_present.end()) {
            faults.emplace_back("a removal handed over an object that never arrived or had left");
            return;
        }
        // Copied before the erase, which destroys the map's own pointer.
        const std::shared_ptr<TapDevice> tap = it->second;
        m_present.erase(it);
        removed.push_back(tap);
        if (m_removal) {
            m_removal(tap);
        }
    });
}

}  // namespace vantrel::vmtest
