// Where a hidraw node's IDs and texts come from, as pure functions over what libudev and hidapi
// hand over.
//
// IDs: the HID_ID property of the node's "hid" parent, "BBBB:VVVVVVVV:PPPPPPPP" in hex (bus,
// vendor, product), which the kernel sets for every HID transport alike.
//
// Manufacturer and product strings, by the node's ancestry:
// - Below a USB device (the path a real instrument takes): the USB string descriptors, read
//   through hidapi as wide text and converted to UTF-8.
// - With no USB device above it (uhid, Bluetooth, I2C): such a device has only the name its
//   transport gave the kernel (HID_NAME). The kernel's USB HID driver names a device
//   "<manufacturer> <product>", so the name is split the same way: the product string is the
//   text after the last space, the manufacturer string the text before it. A name without a
//   space is all product string with an empty manufacturer string, which is also what hidapi
//   reports for Bluetooth devices. Product strings with spaces of their own come out split in
//   the wrong place; the instruments' product strings have none, and discovery only compares
//   whole strings, so such a device is reported with odd texts and ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::hid {

struct HidIds {
    std::uint32_t bus = 0;  // BUS_USB = 3, BUS_BLUETOOTH = 5, BUS_VIRTUAL = 6, ...
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// Parses a HID_ID value. Empty when it is not three ':'-separated hex fields or the vendor or
// product doesn't fit in 16 bits.
std::optional<HidIds> ParseHidId(std::string_view hidId);

struct DeviceStrings {
    std::string manufacturer;
    std::string product;
};

// The strings of a HID device with no USB device above it, from its HID_NAME (see above).
DeviceStrings StringsFromHidName(std::string_view hidName);

// UTF-8 of wide text as hidapi returns it (UTF-32 code points in wchar_t). A value that is no
// Unicode scalar value (a surrogate, or above U+10FFFF) becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);

}  // namespace vantrel::hid
