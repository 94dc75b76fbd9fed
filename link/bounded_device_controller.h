// A HidDeviceController that hands on the devices of another one, each behind a
// BoundedHidDevice of its own (bounded_hid_device.h): a device plugged in gets a worker, and its
// removal hands over the same wrapper as its arrival. Opening stays the program's call, through
// the wrapper, so it is bounded like every transfer.
//
// An inner device that comes back (the simulated bench hands over the same device on every
// plug) is wrapped anew only once the worker of its previous wrapper has done what was queued
// there (the close of its removal, say), waiting at most the transfer wait: one inner device is
// never driven by two workers at once, and an old close never lands after the new open.
//
// Threads: the inner controller's notifications come on one thread (the user-interface thread);
// this controller's come on that thread too, from inside them. wrapperOf() is for that thread.
#pragma once

#include <chrono>
#include <map>
#include <memory>

#include "link/bounded_hid_device.h"
#include "link/hid_device.h"

namespace vantrel {

class BoundedDeviceController final : public HidDeviceController {
  public:
    explicit BoundedDeviceController(HidDeviceController& inner,
                                     std::chrono::milliseconds wait = kTransferWait);
    // Takes its handlers back from the inner controller, which may outlive it.
    ~BoundedDeviceController() override;
    BoundedDeviceController(const BoundedDeviceController&) = delete;
    BoundedDeviceController& operator=(const BoundedDeviceController&) = delete;

    void setArrivalHandler(DeviceHandler handler) override { m_onArrival = std::move(handler); }
    void setRemovalHandler(DeviceHandler handler) override { m_onRemoval = std::move(handler); }

    // The wrapper handed on for an inner device present now, or null.
    std::shared_ptr<BoundedHidDevice> wrapperOf(const HidDevice& inner) const;

  private:
    void arrived(const std::shared_ptr<HidDevice>& device);
    void removed(const std::shared_ptr<HidDevice>& device);

    HidDeviceController& m_inner;
    std::chrono::milliseconds m_wait;
    std::map<const HidDevice*, std::shared_ptr<BoundedHidDevice>> m_wrappers;
    // The workers of removed wrappers, by inner device, while they may have work left.
    std::map<const HidDevice*, std::weak_ptr<BoundedHidDevice::Worker>> m_retired;
    DeviceHandler m_onArrival;
    DeviceHandler m_onRemoval;
};

}  // namespace vantrel
