// The HID device service as the program sees it: a controller that reports devices arriving
// and leaving, and device objects with IDs, strings, a channel and two feature-report transfers.
// The real service (hidapi on hidraw, libudev for hotplug) lives in app/; the simulated
// instruments of sim/ implement the same interfaces.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vantrel {

// 9 bytes on the wire: byte 0 is the report ID (always 0), bytes 1..8 the CommandFrame.
using HidFeatureReport = std::array<std::uint8_t, 9>;

class HidDevice {
  public:
    virtual ~HidDevice() = default;

    // From the device's descriptor.
    virtual std::uint16_t vendorId() const = 0;
    virtual std::uint16_t productId() const = 0;

    // UTF-8 texts, fetched from the device on first request and kept: every later call, also
    // after the device was unplugged, returns the same text. Empty when unobtainable.
    virtual std::string manufacturerString() = 0;
    virtual std::string productString() = 0;
    // The serial number, known without any I/O (from enumeration); empty when the device has
    // none. Readable at any time, also after removal.
    virtual std::string serialNumber() const { return {}; }

    // Opens the device's channel for transfers. True when the channel is open after the call.
    virtual bool openChannel() = 0;
    // Closes the channel; closing a closed channel does nothing. May throw; callers ignore it.
    virtual void closeChannel() = 0;

    // SET_REPORT (Feature) of the 9 bytes, report ID 0 first. True on success, false on failure.
    // May throw; the link turns that into false.
    virtual bool sendFeatureReport(const HidFeatureReport& report) = 0;
    // GET_REPORT (Feature) into the 9-byte buffer whose byte 0 (the report ID, 0) is set by the
    // caller. True on success with the frame in bytes 1..8, false on failure. May throw.
    virtual bool getFeatureReport(HidFeatureReport& report) = 0;

    // False while the device does not answer: its last transfer ran out of the bounded wait of
    // bounded_hid_device.h (or found one still in flight). A device without such a wait always
    // answers, when it does not fail.
    virtual bool answering() const { return true; }
};

// Reports every HID device: once for each device present when reporting starts (after the event
// loop runs) and for each one plugged in later; a removal hands over the same object as its
// arrival. All notifications come on the user-interface thread.
class HidDeviceController {
  public:
    using DeviceHandler = std::function<void(const std::shared_ptr<HidDevice>&)>;
    virtual ~HidDeviceController() = default;
    virtual void setArrivalHandler(DeviceHandler handler) = 0;
    virtual void setRemovalHandler(DeviceHandler handler) = 0;
};

}  // namespace vantrel
