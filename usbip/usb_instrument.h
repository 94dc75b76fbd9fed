// One instrument as the USB device the kernel enumerates: its descriptors and the answer to
// every control request on endpoint 0, with the feature report served by a firmware model (any
// HidDevice, normally one of sim/). Pure request-in, answer-out; the USB/IP connection is
// usbip_port.h.
//
// The device: full speed, USB 2.0, vendor/product from the model, bcdDevice 0x0100, strings
// 1 manufacturer, 2 product, 3 serial number (language 0x0409). One configuration with one HID
// interface (class 3, no boot protocol) holding a HID 1.11 descriptor and an interrupt IN
// endpoint 0x81 of 8 bytes (usbhid refuses an interface without one; it carries nothing, there
// is no input report). The report descriptor is the instruments' one: vendor page 0xFF00, one
// 8-byte feature report, no report ID.
//
// Requests:
// - GET_DESCRIPTOR device, configuration, string, HID and report descriptor: the descriptor,
//   cut to wLength. The device qualifier and any unknown descriptor: STALL (full speed only).
// - SET_CONFIGURATION, SET_INTERFACE, SET_IDLE, CLEAR_FEATURE: accepted. GET_STATUS,
//   GET_CONFIGURATION, GET_INTERFACE: answered.
// - GET_REPORT Feature, report ID 0: the model's answer, bytes 1..8 of its report (the report ID
//   is not on the wire), cut to wLength. Another report type or ID, or a refusal of the model:
//   STALL.
// - SET_REPORT Feature, report ID 0, exactly 8 data bytes: handed to the model as report ID 0 and
//   the 8 bytes; accepted when the model takes them, else STALL. Another length: STALL.
// - Anything else: STALL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/hid_device.h"
#include "usbip/usbip_wire.h"

namespace vantrel::usbip {

struct UsbStrings {
    std::string manufacturer;
    std::string product;
    std::string serial;
};

// What a control request comes to.
struct ControlAnswer {
    enum class Kind { Data, Accepted, Stall };
    Kind kind = Kind::Stall;
    std::vector<std::uint8_t> data;  // IN: the bytes to send; OUT: none
    // For the exchange log: "get" / "set" with the report bytes on the wire, else empty.
    std::string report;

    static ControlAnswer Stall() { return {}; }
};

class UsbInstrument {
  public:
    // `model` must outlive this object.
    UsbInstrument(HidDevice& model, std::uint16_t vendorId, std::uint16_t productId,
                  UsbStrings strings);

    // A control request on endpoint 0 with the data stage of an OUT request (`out`, wLength
    // bytes; empty for IN requests).
    ControlAnswer control(const usbip::SetupPacket& setup, const std::vector<std::uint8_t>& out);

    std::uint16_t vendorId() const { return m_vendorId; }
    std::uint16_t productId() const { return m_productId; }
    std::vector<std::uint8_t> deviceDescriptor() const;
    std::vector<std::uint8_t> configurationDescriptor() const;
    static const std::vector<std::uint8_t>& reportDescriptor();
    // String descriptor `index` (0: the language list); empty for an unknown index.
    std::vector<std::uint8_t> stringDescriptor(std::uint8_t index) const;

  private:
    ControlAnswer getDescriptor(const usbip::SetupPacket& setup) const;
    ControlAnswer getReport(const usbip::SetupPacket& setup);
    ControlAnswer setReport(const usbip::SetupPacket& setup, const std::vector<std::uint8_t>& out);

    HidDevice& m_model;
    std::uint16_t m_vendorId;
    std::uint16_t m_productId;
    UsbStrings m_strings;
    std::uint8_t m_configuration = 0;
};

// UTF-16LE string descriptor of ASCII or UTF-8 text (code points above U+FFFF as surrogate
// pairs), at most 126 UTF-16 units (the rest is cut).
std::vector<std::uint8_t> StringDescriptor(const std::string& utf8);

}  // namespace vantrel::usbip
