/*
 * Builds and parses USB/IP messages in memory, with no I/O and no state kept between calls. The
 * encoders start from a zeroed buffer and write fields at fixed offsets, so whatever they leave
 * out goes over the wire as zero. The decoders that take a size check it before reading, and
 * return an empty optional for a message that does not fit. DecodeOpHeader and DecodeCommand get a
 * bare pointer, so their caller must already hold 8 or 48 bytes. PutRecord and RecordAt share one
 * table of offsets, which keeps the import and device list messages in step in both directions.
 */
#include "usbip/usbip_wire.h"

#include <algorithm>

namespace vantrel::usbip {

namespace {

void PutBe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

void PutBe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// Writes 8 bytes: the version at 0, the code at 2 and the status at 4.
void PutOpHeader(std::uint8_t* p, std::uint16_t code, std::uint32_t status) {
    PutBe16(p, kVersion);
    PutBe16(p + 2, code);
    PutBe32(p + 4, status);
}

// Copies at most size - 1 characters, so that the field stays zero-terminated.
void PutText(std::uint8_t* p, std::size_t size, const std::string& text) {
    // Writes neither terminator nor padding, so the field must be zeroed beforehand. A
    // 40-character bus id in the 32-byte field keeps its first 31 characters.
    std::copy_n(text.begin(), std::min(text.size(), size - 1), p);
}

std::string TextAt(const std::uint8_t* p, std::size_t size) {
    // The search is bounded by the field: without a zero byte the text is all `size` bytes, and
    // nothing behind the field is read.
    const auto* end = std::find(p, p + size, 0);
    return {p, end};
}

// Offsets in the device record.
constexpr std::size_t kPath = 0;
constexpr std::size_t kBusId = 256;
constexpr std::size_t kBusNum = 288;
constexpr std::size_t kDevNum = 292;
constexpr std::size_t kSpeed = 296;
constexpr std::size_t kIdVendor = 300;
constexpr std::size_t kIdProduct = 302;
constexpr std::size_t kBcdDevice = 304;
constexpr std::size_t kDeviceClass = 306;

}  // namespace

std::uint32_t ReadBe32(const std::uint8_t* p) {
    // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a first byte of
    // 0x80 or more would be shifted into the sign bit. The bytes 00 01 00 02 give 65538.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

std::uint16_t ReadBe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::array<std::uint8_t, kOpReqImportSize> EncodeImportRequest(const std::string& busId) {
    std::array<std::uint8_t, kOpReqImportSize> out{};
    PutOpHeader(out.data(), kOpReqImport, 0);
    PutText(out.data() + kOpHeaderSize, kBusIdSize, busId);
    return out;
}

std::optional<std::string> DecodeImportRequest(const std::uint8_t* data, std::size_t size) {
    // The size is tested first, so the header is read only when the 40 bytes are there. The status
    // field of the request is not looked at.
    if (size != kOpReqImportSize || ReadBe16(data) != kVersion ||
        ReadBe16(data + 2) != kOpReqImport) {
        return std::nullopt;
    }
    return TextAt(data + kOpHeaderSize, kBusIdSize);
}

namespace {

// `r` must point at kDeviceRecordSize zeroed bytes, since PutText relies on the zeros behind each
// text.
void PutRecord(std::uint8_t* r, const DeviceRecord& device) {
    PutText(r + kPath, 256, device.path);
    PutText(r + kBusId, kBusIdSize, device.busId);
    PutBe32(r + kBusNum, device.busNum);
    PutBe32(r + kDevNum, device.devNum);
    PutBe32(r + kSpeed, device.speed);
    PutBe16(r + kIdVendor, device.idVendor);
    PutBe16(r + kIdProduct, device.idProduct);
    PutBe16(r + kBcdDevice, device.bcdDevice);
    r[kDeviceClass] = device.bDeviceClass;
    r[kDeviceClass + 1] = device.bDeviceSubClass;
    r[kDeviceClass + 2] = device.bDeviceProtocol;
    r[kDeviceClass + 3] = device.bConfigurationValue;
    r[kDeviceClass + 4] = device.bNumConfigurations;
    r[kDeviceClass + 5] = device.bNumInterfaces;
}

DeviceRecord RecordAt(const std::uint8_t* r) {
    DeviceRecord device;
    device.path = TextAt(r + kPath, 256);
    device.busId = TextAt(r + kBusId, kBusIdSize);
    device.busNum = ReadBe32(r + kBusNum);
    device.devNum = ReadBe32(r + kDevNum);
    device.speed = ReadBe32(r + kSpeed);
    device.idVendor = ReadBe16(r + kIdVendor);
    device.idProduct = ReadBe16(r + kIdProduct);
    device.bcdDevice = ReadBe16(r + kBcdDevice);
    device.bDeviceClass = r[kDeviceClass];
    device.bDeviceSubClass = r[kDeviceClass + 1];
    device.bDeviceProtocol = r[kDeviceClass + 2];
    device.bConfigurationValue = r[kDeviceClass + 3];
    device.bNumConfigurations = r[kDeviceClass + 4];
    device.bNumInterfaces = r[kDeviceClass + 5];
    return device;
}

}  // namespace

// Splits the header without judging it: the caller has to compare version, code and status itself.
OpHeader DecodeOpHeader(const std::uint8_t* header) {
    return {ReadBe16(header), ReadBe16(header + 2), ReadBe32(header + 4)};
}

std::array<std::uint8_t, kOpHeaderSize> EncodeOpHeader(std::uint16_t code, std::uint32_t status) {
    std::array<std::uint8_t, kOpHeaderSize> out{};
    PutOpHeader(out.data(), code, status);
    return out;
}

std::vector<std::uint8_t> EncodeImportReply(std::uint32_t status, const DeviceRecord& device) {
    // A refusal is the 8-byte header and `device` is ignored; a success is 8 + 312 = 320 bytes.
    std::vector<std::uint8_t> out(status == 0 ? kOpRepImportSize : kOpHeaderSize, 0);
    PutOpHeader(out.data(), kOpRepImport, status);
    if (status == 0) {
        PutRecord(out.data() + kOpHeaderSize, device);
    }
    return out;
}

std::optional<DeviceRecord> DecodeImportReply(const std::uint8_t* data, std::size_t size) {
    // A refusal is already turned away by its size, so it looks the same here as a malformed
    // reply. DecodeOpHeader is the way to learn its status.
    if (size != kOpRepImportSize || ReadBe16(data) != kVersion ||
        ReadBe16(data + 2) != kOpRepImport || ReadBe32(data + 4) != 0) {
        return std::nullopt;
    }
    return RecordAt(data + kOpHeaderSize);
}

std::vector<std::uint8_t> EncodeDevlistReply(const std::vector<DevlistEntry>& devices) {
    // The full size is added up first, so the buffer is allocated once and `p` stays valid while
    // it walks through. One device with two interfaces takes 12 + 312 + 8 = 332 bytes.
    std::size_t size = kOpHeaderSize + 4;
    for (const DevlistEntry& d : devices) {
        size += kDeviceRecordSize + kInterfaceRecordSize * d.interfaces.size();
    }
    std::vector<std::uint8_t> out(size, 0);
    PutOpHeader(out.data(), kOpRepDevlist, kOpOk);
    PutBe32(out.data() + kOpHeaderSize, static_cast<std::uint32_t>(devices.size()));
    std::uint8_t* p = out.data() + kOpHeaderSize + 4;
    for (const DevlistEntry& d : devices) {
        DeviceRecord record = d.device;
        // The copy lets the count follow the interface list, whatever the caller's record says;
        // the decoder relies on this byte to find the next device.
        record.bNumInterfaces = static_cast<std::uint8_t>(d.interfaces.size());
        PutRecord(p, record);
        p += kDeviceRecordSize;
        for (const InterfaceRecord& i : d.interfaces) {
            p[0] = i.bInterfaceClass;
            p[1] = i.bInterfaceSubClass;
            p[2] = i.bInterfaceProtocol;
            // Steps over the fourth byte too, the pad, which stays 0 from the buffer's
            // initialisation.
            p += kInterfaceRecordSize;
        }
    }
    return out;
}

std::optional<std::vector<DevlistEntry>> DecodeDevlistReply(const std::uint8_t* data,
                                                            std::size_t size) {
    if (size < kOpHeaderSize + 4 || ReadBe16(data) != kVersion ||
        ReadBe16(data + 2) != kOpRepDevlist || ReadBe32(data + 4) != kOpOk) {
        return std::nullopt;
    }
    const std::uint32_t count = ReadBe32(data + kOpHeaderSize);
    std::size_t at = kOpHeaderSize + 4;
    std::vector<DevlistEntry> devices;
    // `count` comes from the message, so nothing is reserved from it: a count that is too large
    // ends at the first record that does not fit.
    for (std::uint32_t n = 0; n < count; ++n) {
        // `at` never passes `size`, because each advance follows a check that the bytes are there;
        // the unsigned subtraction therefore cannot wrap.
        if (size - at < kDeviceRecordSize) {
            return std::nullopt;
        }
        DevlistEntry entry{RecordAt(data + at), {}};
        at += kDeviceRecordSize;
        // Counts the whole interface records left: with 7 bytes remaining, 7 / 4 = 1, so a device
        // claiming two interfaces is refused.
        if ((size - at) / kInterfaceRecordSize < entry.device.bNumInterfaces) {
            return std::nullopt;
        }
        for (int i = 0; i < entry.device.bNumInterfaces; ++i) {
            entry.interfaces.push_back({data[at], data[at + 1], data[at + 2]});
            at += kInterfaceRecordSize;
        }
        devices.push_back(std::move(entry));
    }
    if (at != size) {
        return std::nullopt;
    }
    return devices;
}

std::optional<UrbCommand> DecodeCommand(const std::uint8_t* header) {
    UrbCommand c;
    c.command = ReadBe32(header);
    // Tested before the other fields are read, since the command decides what the bytes from
    // offset 20 on mean.
    if (c.command != kCmdSubmit && c.command != kCmdUnlink) {
        return std::nullopt;
    }
    c.seqnum = ReadBe32(header + 4);
    c.devId = ReadBe32(header + 8);
    c.direction = ReadBe32(header + 12);
    c.ep = ReadBe32(header + 16);
    // Offset 20 holds the seqnum of the URB to unlink here, but the transfer flags in a submit.
    // The early return leaves the submit fields at their zero defaults.
    if (c.command == kCmdUnlink) {
        c.unlinkSeqnum = ReadBe32(header + 20);
        return c;
    }
    c.transferFlags = ReadBe32(header + 20);
    c.transferBufferLength = ReadBe32(header + 24);
    c.startFrame = ReadBe32(header + 28);
    c.numberOfPackets = ReadBe32(header + 32);
    c.interval = ReadBe32(header + 36);
    const std::uint8_t* s = header + 40;  // little-endian, as on the USB wire
    c.setup.bmRequestType = s[0];
    c.setup.bRequest = s[1];
    // The low byte comes first: 00 01 gives 0x0100.
    c.setup.wValue = static_cast<std::uint16_t>(s[2] | s[3] << 8);
    c.setup.wIndex = static_cast<std::uint16_t>(s[4] | s[5] << 8);
    c.setup.wLength = static_cast<std::uint16_t>(s[6] | s[7] << 8);
    return c;
}

std::vector<std::uint8_t> EncodeRetSubmit(std::uint32_t seqnum, std::uint32_t direction,
                                          std::int32_t status,
                                          const std::vector<std::uint8_t>& data,
                                          std::uint32_t outLength) {
    const bool in = direction == kDirIn;
    // A failed IN transfer is answered by the header alone, even when `data` is not empty.
    const std::size_t payload = in && status == 0 ? data.size() : 0;
    std::vector<std::uint8_t> out(kUrbHeaderSize + payload, 0);
    PutBe32(out.data(), kRetSubmit);
    PutBe32(out.data() + 4, seqnum);
    // devid, direction and ep stay 0: vhci matches a reply by its seqnum alone.
    PutBe32(out.data() + 20, static_cast<std::uint32_t>(status));
    // For IN this must equal the number of bytes appended, as the receiver uses it to find the end
    // of the message. An IN answer of 18 bytes makes 66 bytes with 18 here; an OUT of 8 makes 48
    // bytes with 8 here; a failure puts 0.
    PutBe32(out.data() + 24,
            in ? static_cast<std::uint32_t>(payload) : (status == 0 ? outLength : 0));
    std::copy_n(data.begin(), payload, out.begin() + kUrbHeaderSize);
    return out;
}

std::array<std::uint8_t, kUrbHeaderSize> EncodeRetUnlink(std::uint32_t seqnum,
                                                         std::int32_t status) {
    std::array<std::uint8_t, kUrbHeaderSize> out{};
    PutBe32(out.data(), kRetUnlink);
    PutBe32(out.data() + 4, seqnum);
    // The cast keeps the two's complement bits: -104 is sent as FF FF FF 98.
    PutBe32(out.data() + 20, static_cast<std::uint32_t>(status));
    return out;
}

}  // namespace vantrel::usbip
