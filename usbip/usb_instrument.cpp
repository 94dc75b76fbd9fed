/*
 * Turns each control request on endpoint 0 into data, an acceptance or a stall. control() matches
 * the request type and code together, then answers directly or passes descriptor reads to
 * getDescriptor() and feature reports to getReport() and setReport(), which call the model. Every
 * reply with bytes goes through Data(), where it is cut to the length the host asked for. The
 * descriptors are built from the IDs and strings given at construction and from the shared report
 * descriptor. The configuration number is the only member that requests change.
 */
#include "usbip/usb_instrument.h"

#include <algorithm>
#include <iterator>

#include "usbip/report_descriptor.h"

namespace vantrel::usbip {

namespace {

// bmRequestType values (direction, type, recipient) and the standard USB and HID requests.
constexpr std::uint8_t kStandardIn = 0x80;
constexpr std::uint8_t kStandardOut = 0x00;
constexpr std::uint8_t kStandardInterfaceIn = 0x81;
constexpr std::uint8_t kStandardInterfaceOut = 0x01;
constexpr std::uint8_t kStandardEndpointOut = 0x02;
// 0xA1 is bit 7 (device to host), type 1 in bits 5 and 6 (class) and recipient 1 (interface). 0x21
// is the same without the direction bit.
constexpr std::uint8_t kClassInterfaceIn = 0xA1;
constexpr std::uint8_t kClassInterfaceOut = 0x21;

constexpr std::uint8_t kGetStatus = 0x00;
constexpr std::uint8_t kClearFeature = 0x01;
constexpr std::uint8_t kGetDescriptor = 0x06;
constexpr std::uint8_t kGetConfiguration = 0x08;
constexpr std::uint8_t kSetConfiguration = 0x09;
constexpr std::uint8_t kGetInterface = 0x0A;
constexpr std::uint8_t kSetInterface = 0x0B;
// The HID codes reuse standard values: 0x01 is also CLEAR_FEATURE, 0x09 SET_CONFIGURATION and 0x0A
// GET_INTERFACE. A request code therefore means nothing until the request type has been tested
// with it.
constexpr std::uint8_t kHidGetReport = 0x01;
constexpr std::uint8_t kHidSetReport = 0x09;
constexpr std::uint8_t kHidSetIdle = 0x0A;

constexpr std::uint8_t kDescDevice = 0x01;
constexpr std::uint8_t kDescConfiguration = 0x02;
constexpr std::uint8_t kDescString = 0x03;
constexpr std::uint8_t kDescHid = 0x21;
constexpr std::uint8_t kDescReport = 0x22;

constexpr std::uint8_t kFeatureReportType = 0x03;
constexpr std::size_t kFrameSize = 8;

// HidDescriptor() takes the length it announces from this same vector, so it matches the bytes
// getDescriptor() sends.
const std::vector<std::uint8_t> kReportDescriptor(std::begin(kInstrumentReportDescriptor),
                                                  std::end(kInstrumentReportDescriptor));

// USB puts 16-bit fields on the wire low byte first, so 0x1234 is written as Lo 0x34, then Hi
// 0x12.
std::uint8_t Lo(std::uint16_t v) {
    return static_cast<std::uint8_t>(v);
}
std::uint8_t Hi(std::uint16_t v) {
    return static_cast<std::uint8_t>(v >> 8);
}

std::vector<std::uint8_t> HidDescriptor() {
    const auto size = static_cast<std::uint16_t>(kReportDescriptor.size());
    return {9, kDescHid, 0x11, 0x01, 0, 1, kDescReport, Lo(size), Hi(size)};
}

ControlAnswer Data(std::vector<std::uint8_t> bytes, std::uint16_t wLength) {
    // A host often asks for the start of a descriptor first: with wLength 8, the 18-byte device
    // descriptor becomes its first 8 bytes. A shorter answer is never padded.
    if (bytes.size() > wLength) {
        bytes.resize(wLength);
    }
    ControlAnswer a;
    a.kind = ControlAnswer::Kind::Data;
    a.data = std::move(bytes);
    return a;
}

ControlAnswer Accepted() {
    ControlAnswer a;
    a.kind = ControlAnswer::Kind::Accepted;
    return a;
}

// Decodes one code point of UTF-8 at `i`, advancing it; a malformed byte is U+FFFD.
std::uint32_t NextCodePoint(const std::string& s, std::size_t& i) {
    const auto b = static_cast<std::uint8_t>(s[i++]);
    // Counts the continuation bytes that should follow. A stray continuation byte (0x80 to 0xBF)
    // also gets 0 here, which the next test tells apart from ASCII.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (b >= 0x80 && extra == 0) {
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte. For E2 82 AC, extra is 2 and the mask
    // 0x0F, so c goes from 0x02 to 0x82 to 0x20AC.
    std::uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks the sequence is not consumed, so C3 41 gives U+FFFD and then a
        // normal 'A'.
        if (i >= s.size() || (static_cast<std::uint8_t>(s[i]) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        c = c << 6 | (static_cast<std::uint8_t>(s[i++]) & 0x3F);
    }
    return c;
}

}  // namespace

std::vector<std::uint8_t> StringDescriptor(const std::string& utf8) {
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::uint32_t c = NextCodePoint(utf8, i);
        if (c >= 0x10000) {
            // For U+1F600 the offset is 0xF600: its upper bits, 0x3D, give 0xD83D and its low ten
            // bits, 0x200, give 0xDE00.
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(c));
        }
    }
    // The length byte counts the header too: 126 units make 2 + 252 = 254, while 127 would make
    // 256 and wrap to 0.
    units.resize(std::min<std::size_t>(units.size(), 126));
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(2 + 2 * units.size()), kDescString};
    for (const std::uint16_t u : units) {
        out.push_back(Lo(u));
        out.push_back(Hi(u));
    }
    return out;
}

UsbInstrument::UsbInstrument(HidDevice& model, std::uint16_t vendorId, std::uint16_t productId,
                             UsbStrings strings)
    : m_model(model), m_vendorId(vendorId), m_productId(productId), m_strings(std::move(strings)) {}

const std::vector<std::uint8_t>& UsbInstrument::reportDescriptor() {
    return kReportDescriptor;
}

std::vector<std::uint8_t> UsbInstrument::deviceDescriptor() const {
    // The 1, 2, 3 near the end are string indexes and must match the cases in stringDescriptor().
    // The 64 is the packet size of endpoint 0.
    return {18,
            kDescDevice,
            0x00,
            0x02,
            0,
            0,
            0,
            64,
            Lo(m_vendorId),
            Hi(m_vendorId),
            Lo(m_productId),
            Hi(m_productId),
            0x00,
            0x01,
            1,
            2,
            3,
            1};
}

std::vector<std::uint8_t> UsbInstrument::configurationDescriptor() const {
    std::vector<std::uint8_t> out = {
        9,  kDescConfiguration,
        0,  0,
        1,  1,
        0,  0x80,
        50,  // bus powered, 100 mA
        9,  0x04,
        0,  0,
        1,  0x03,
        0,  0,
        0,  // interface 0, one endpoint, HID
    };
    // The HID descriptor has to stand between its interface and the endpoint, because hosts read
    // the block in sequence.
    const std::vector<std::uint8_t> hid = HidDescriptor();
    out.insert(out.end(), hid.begin(), hid.end());
    const std::vector<std::uint8_t> endpoint = {7, 0x05, 0x81, 0x03, 8, 0, 10};
    out.insert(out.end(), endpoint.begin(), endpoint.end());
    // The total length covers all four descriptors, so it can be filled in only now: 9 + 9 + 9 + 7
    // = 34, stored as 34, 0.
    out[2] = Lo(static_cast<std::uint16_t>(out.size()));
    out[3] = Hi(static_cast<std::uint16_t>(out.size()));
    return out;
}

std::vector<std::uint8_t> UsbInstrument::stringDescriptor(std::uint8_t index) const {
    switch (index) {
        case 0:
            return {4, kDescString, 0x09, 0x04};
        case 1:
            return StringDescriptor(m_strings.manufacturer);
        case 2:
            return StringDescriptor(m_strings.product);
        case 3:
            return StringDescriptor(m_strings.serial);
        default:
            // Empty marks an unknown index, which getDescriptor() turns into a stall. A known
            // string without text still yields its two header bytes.
            return {};
    }
}

ControlAnswer UsbInstrument::control(const usbip::SetupPacket& setup,
                                     const std::vector<std::uint8_t>& out) {
    const std::uint8_t type = setup.bmRequestType;
    const std::uint8_t request = setup.bRequest;
    if ((type == kStandardIn || type == kStandardInterfaceIn) && request == kGetDescriptor) {
        return getDescriptor(setup);
    }
    if (type == kStandardOut && request == kSetConfiguration) {
        m_configuration = Lo(setup.wValue);
        return Lo(setup.wValue) <= 1 ? Accepted() : ControlAnswer::Stall();
    }
    if (type == kStandardIn && request == kGetConfiguration) {
        // Reports 0, meaning unconfigured, until the host has sent SET_CONFIGURATION.
        return Data({m_configuration}, setup.wLength);
    }
    // Only the direction bit is tested, so device, interface and endpoint status all get the same
    // two zero bytes.
    if (request == kGetStatus && (type & 0x80) != 0) {
        return Data({0, 0}, setup.wLength);
    }
    if (type == kStandardInterfaceIn && request == kGetInterface) {
        return Data({0}, setup.wLength);
    }
    // These are acknowledged without changing any state here.
    if ((type == kStandardInterfaceOut && request == kSetInterface) ||
        (type == kStandardEndpointOut && request == kClearFeature) ||
        (type == kClassInterfaceOut && request == kHidSetIdle)) {
        return Accepted();
    }
    if (type == kClassInterfaceIn && request == kHidGetReport) {
        return getReport(setup);
    }
    if (type == kClassInterfaceOut && request == kHidSetReport) {
        return setReport(setup, out);
    }
    return ControlAnswer::Stall();
}

ControlAnswer UsbInstrument::getDescriptor(const usbip::SetupPacket& setup) const {
    // wValue 0x0302 splits into kind 3 (string) and index 2 (product).
    const std::uint8_t kind = Hi(setup.wValue);
    const std::uint8_t index = Lo(setup.wValue);
    if (setup.bmRequestType == kStandardInterfaceIn) {
        if (kind == kDescReport && setup.wIndex == 0) {
            return Data(kReportDescriptor, setup.wLength);
        }
        if (kind == kDescHid && setup.wIndex == 0) {
            return Data(HidDescriptor(), setup.wLength);
        }
        return ControlAnswer::Stall();
    }
    switch (kind) {
        case kDescDevice:
            return Data(deviceDescriptor(), setup.wLength);
        case kDescConfiguration:
            // Index 0 is the position of the sole configuration, not its number, which is 1.
            return index == 0 ? Data(configurationDescriptor(), setup.wLength)
                              : ControlAnswer::Stall();
        case kDescString: {
            std::vector<std::uint8_t> text = stringDescriptor(index);
            return text.empty() ? ControlAnswer::Stall() : Data(std::move(text), setup.wLength);
        }
        default:  // the device qualifier among others: a full-speed-only device has none
            return ControlAnswer::Stall();
    }
}

ControlAnswer UsbInstrument::getReport(const usbip::SetupPacket& setup) {
    // The high byte of wValue is the report type and the low byte the report ID, so only 0x0300
    // passes.
    if (setup.wValue != kFeatureReportType << 8 || setup.wIndex != 0) {
        return ControlAnswer::Stall();
    }
    HidFeatureReport report{};
    bool ok = false;
    // An exception from the model becomes a stall like a plain refusal, and doesn't reach the
    // caller of control().
    try {
        ok = m_model.getFeatureReport(report);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        return ControlAnswer::Stall();
    }
    ControlAnswer a =
        Data(std::vector<std::uint8_t>(report.begin() + 1, report.end()), setup.wLength);
    a.report = "get";
    return a;
}

ControlAnswer UsbInstrument::setReport(const usbip::SetupPacket& setup,
                                       const std::vector<std::uint8_t>& out) {
    // The size test also bounds the copy below, which writes out.size() bytes from the second byte
    // of the report on.
    if (setup.wValue != kFeatureReportType << 8 || setup.wIndex != 0 || out.size() != kFrameSize ||
        setup.wLength != kFrameSize) {
        return ControlAnswer::Stall();
    }
    // Zero-initialised, so the first byte stays 0 as the report ID.
    HidFeatureReport report{};
    std::copy(out.begin(), out.end(), report.begin() + 1);
    bool ok = false;
    try {
        ok = m_model.sendFeatureReport(report);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        return ControlAnswer::Stall();
    }
    ControlAnswer a = Accepted();
    a.report = "set";
    return a;
}

}  // namespace vantrel::usbip
