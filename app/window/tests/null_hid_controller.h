// A HID device controller that never reports a device: the window on a bench with nothing
// plugged in. It keeps the handlers so that a test can see them set and cleared.
#pragma once

#include "link/hid_device.h"

class NullHidController : public vantrel::HidDeviceController {
  public:
    void setArrivalHandler(DeviceHandler handler) override { arrival = std::move(handler); }
    void setRemovalHandler(DeviceHandler handler) override { removal = std::move(handler); }
    DeviceHandler arrival;
    DeviceHandler removal;
};
