// The HID report descriptor of the three instruments, as both emulators present it: vendor page
// 0xFF00, one application collection with one 8-byte feature report, no report ID.
#pragma once

#include <cstdint>

namespace vantrel::usbip {

inline constexpr std::uint8_t kInstrumentReportDescriptor[] = {
    0x06, 0x00, 0xFF,  // Usage Page (Vendor 0xFF00)
    0x09, 0x01,        // Usage (1)
    0xA1, 0x01,        // Collection (Application)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x08,        //   Report Count (8)
    0x09, 0x01,        //   Usage (1)
    0xB1, 0x02,        //   Feature (Data, Variable, Absolute)
    0xC0,              // End Collection
};

}  // namespace vantrel::usbip
