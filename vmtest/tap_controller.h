// A HidDeviceController between the real HID service and the window that lets the guest test
// see what the service did: every device the service reports is handed on wrapped in a
// TapDevice, which forwards each call to the service's object and keeps a record of the
// transfers and their results. The tap also checks the service's bookkeeping: each device
// arrives once, and a removal hands over an object that arrived and has not left.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/hid_device.h"

namespace vantrel::vmtest {

class TapDevice final : public HidDevice {
  public:
    explicit TapDevice(std::shared_ptr<HidDevice> real) : m_real(std::move(real)) {}

    std::uint16_t vendorId() const override { return m_real->vendorId(); }
    std::string serialNumber() const override { return m_real->serialNumber(); }
    std::uint16_t productId() const override { return m_real->productId(); }
    std::string manufacturerString() override { return m_real->manufacturerString(); }
    std::string productString() override { return m_real->productString(); }
    bool openChannel() override { return m_real->openChannel(); }
    void closeChannel() override { m_real->closeChannel(); }
    bool sendFeatureReport(const HidFeatureReport& report) override;
    bool getFeatureReport(HidFeatureReport& report) override;
    bool answering() const override { return m_real->answering(); }

    const std::shared_ptr<HidDevice>& real() const { return m_real; }
    // Reports of the transfers that succeeded, and the count of those that failed.
    std::vector<HidFeatureReport> sent, received;
    int failedSends = 0, failedGets = 0;
    // How long the longest get took, the longest failed one and the last failed one (ms; -1:
    // none failed yet).
    int longestGetMs = 0, longestFailedGetMs = -1, lastFailedGetMs = -1;

  private:
    std::shared_ptr<HidDevice> m_real;
};

class TapController final : public HidDeviceController {
  public:
    explicit TapController(HidDeviceController& service);

    void setArrivalHandler(DeviceHandler handler) override { m_arrival = std::move(handler); }
    void setRemovalHandler(DeviceHandler handler) override { m_removal = std::move(handler); }

    // Every device that arrived, in order, and every one that left.
    std::vector<std::shared_ptr<TapDevice>> arrived, removed;
    // Faults of the service's bookkeeping seen so far.
    std::vector<std::string> faults;

  private:
    DeviceHandler m_arrival, m_removal;
    std::map<HidDevice*, std::shared_ptr<TapDevice>> m_present;
    std::map<HidDevice*, int> m_arrivals;
};

}  // namespace vantrel::vmtest
