// A HID device controller for tests that hands arrivals and removals to the program when the
// test says so: hid.arrive(device), hid.remove(device).
#pragma once

#include "link/hid_device.h"

namespace vantrel::testing {

class ManualController : public HidDeviceController {
  public:
    void setArrivalHandler(DeviceHandler h) override { arrive = std::move(h); }
    void setRemovalHandler(DeviceHandler h) override { remove = std::move(h); }
    DeviceHandler arrive, remove;
};

}  // namespace vantrel::testing
