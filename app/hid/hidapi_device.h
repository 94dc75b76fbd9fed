// One hidraw node as a HidDevice, with transfers through hidapi's hidraw backend.
//
// Every call runs on the caller's thread and blocks until the kernel returns; hidraw gives up
// on a device that doesn't answer after the driver's own time-out (about 5 s for USB and uhid).
// No call throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/hid/device_strings.h"
#include "app/hid/hidapi_globals.h"
#include "link/hid_device.h"

namespace vantrel::hid {

// What enumeration learnt about a hidraw node (libudev, without opening it).
struct HidNodeInfo {
    std::string syspath;     // /sys/devices/.../hidraw/hidrawN, the node's key
    std::string devnode;     // /dev/hidrawN
    HidIds ids;              // from the hid parent's HID_ID
    bool usbParent = false;  // a USB device (devtype usb_device) lies above the node
    std::string hidName;     // the hid parent's HID_NAME
    std::string uniq;        // the hid parent's HID_UNIQ: the USB serial number, if any
};

class HidapiDevice final : public HidDevice {
  public:
    explicit HidapiDevice(HidNodeInfo info);
    ~HidapiDevice() override;  // closes the channel
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    // From HID_ID, known from enumeration: readable at any time, also after removal.
    std::uint16_t vendorId() const override { return m_info.ids.vendorId; }
    std::uint16_t productId() const override { return m_info.ids.productId; }
    std::string serialNumber() const override { return m_info.uniq; }

    // Both strings are fetched together on the first call of either and kept for good; a node
    // that is gone or can't be opened by then gives two empty strings, for good as well.
    // Below a USB device: hid_get_manufacturer_string / hid_get_product_string (the USB string
    // descriptors), through the open channel or, while it is closed, a handle opened for the
    // purpose; each is empty when its call fails. Without a USB device above the node: the
    // split of HID_NAME (see device_strings.h), which needs no access to the node.
    std::string manufacturerString() override;
    std::string productString() override;

    // hid_open_path on the node, under the lock of hidapi_globals.h. True when the channel is
    // open after the call: already open, or opened now. False when the node can't be opened (gone,
    // no access rights).
    bool openChannel() override;
    // hid_close. Closing a closed channel does nothing.
    void closeChannel() override;
    bool channelOpen() const { return m_handle != nullptr; }

    // SET_REPORT (Feature): hid_send_feature_report of the 9 bytes as given, report ID 0 first.
    // True only when all 9 were sent (report_rule.h). False on a closed channel (nothing sent)
    // and on any error, also when the device vanished with the channel open.
    bool sendFeatureReport(const HidFeatureReport& report) override;

    // GET_REPORT (Feature): hid_get_feature_report into a 9-byte buffer whose byte 0 is the
    // caller's (the report ID, 0). True when the call returned 9 with report ID 0 in byte 0
    // (report_rule.h): then `report` holds the report ID and the frame in bytes 1..8. False on a
    // closed channel, on an error, on any other count (an 8-byte answer included): then `report`
    // is left as it was.
    bool getFeatureReport(HidFeatureReport& report) override;

    const HidNodeInfo& info() const { return m_info; }
    // The count hidapi returned for the last get (-1 on error), and hidapi's text of the last
    // error on the open channel (empty when closed or none); for diagnostics and tests.
    int lastGetResult() const { return m_lastGetResult; }
    // The errno of the last refused open (for the channel or the strings), 0 after one that
    // succeeded; hidapi's own text of it is logged.
    int lastOpenError() const { return m_lastOpenError; }
    std::string lastError() const;

  private:
    const DeviceStrings& strings();
    HidapiOpen open();

    HidNodeInfo m_info;
    hid_device_* m_handle = nullptr;
    std::optional<DeviceStrings> m_strings;
    int m_lastGetResult = 0;
    int m_lastOpenError = 0;
};

}  // namespace vantrel::hid
