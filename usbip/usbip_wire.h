// The USB/IP wire format as pure functions over byte buffers: the requests a host answers before
// a device is attached (OP_REQ_DEVLIST / OP_REP_DEVLIST, OP_REQ_IMPORT / OP_REP_IMPORT) and the
// URB messages vhci-hcd sends (CMD_SUBMIT, CMD_UNLINK) and expects back (RET_SUBMIT, RET_UNLINK).
//
// Every field is big-endian except the 8-byte USB setup packet, which travels as the device sees
// it on the bus, little-endian. URB messages start with a 48-byte header; an OUT submit is
// followed by its transfer_buffer_length data bytes, an IN RET_SUBMIT by its actual_length bytes.
//
// OP_REP_IMPORT is 0x140 bytes: the 8-byte OP header and the 312-byte device record, in which
// bDeviceClass sits at 0x13A from the start of the message (right after bcdDevice at 0x138).
// OP_REP_DEVLIST is the 8-byte OP header, a device count (u32), then per device the same
// 312-byte record followed by 4 bytes per interface (class, subclass, protocol, one pad byte).
// Every OP request starts with the 8-byte header (version, code, status); OP_REQ_DEVLIST is
// that header alone, OP_REQ_IMPORT adds the 32-byte bus id.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::usbip {

inline constexpr std::uint16_t kVersion = 0x0111;
inline constexpr std::uint16_t kOpReqImport = 0x8003;
inline constexpr std::uint16_t kOpRepImport = 0x0003;
inline constexpr std::uint16_t kOpReqDevlist = 0x8005;
inline constexpr std::uint16_t kOpRepDevlist = 0x0005;
inline constexpr std::size_t kOpHeaderSize = 8;
inline constexpr std::size_t kBusIdSize = 32;
inline constexpr std::size_t kOpReqImportSize = kOpHeaderSize + kBusIdSize;
inline constexpr std::size_t kDeviceRecordSize = 312;
inline constexpr std::size_t kOpRepImportSize = kOpHeaderSize + kDeviceRecordSize;
inline constexpr std::size_t kInterfaceRecordSize = 4;

// The status of an OP reply: 0 for success, else why the request was refused (the client tools
// print these as text).
inline constexpr std::uint32_t kOpOk = 0;
inline constexpr std::uint32_t kOpNotSupported = 1;
inline constexpr std::uint32_t kOpDeviceBusy = 2;  // exported to another client already
inline constexpr std::uint32_t kOpDeviceError = 3;
inline constexpr std::uint32_t kOpNoDevice = 4;  // no device of that bus id
inline constexpr std::uint32_t kOpError = 5;

inline constexpr std::uint32_t kCmdSubmit = 1;
inline constexpr std::uint32_t kCmdUnlink = 2;
inline constexpr std::uint32_t kRetSubmit = 3;
inline constexpr std::uint32_t kRetUnlink = 4;
inline constexpr std::size_t kUrbHeaderSize = 48;

inline constexpr std::uint32_t kDirOut = 0;
inline constexpr std::uint32_t kDirIn = 1;

// Linux errno values as the status of a RET_SUBMIT / RET_UNLINK (negated on the wire).
inline constexpr std::int32_t kStatusStall = -32;      // -EPIPE
inline constexpr std::int32_t kStatusUnlinked = -104;  // -ECONNRESET

// The device record of OP_REP_IMPORT (and of OP_REP_DEVLIST).
struct DeviceRecord {
    std::string path;   // at most 255 characters, zero-padded to 256
    std::string busId;  // at most 31 characters, zero-padded to 32
    std::uint32_t busNum = 0;
    std::uint32_t devNum = 0;
    std::uint32_t speed = 0;  // enum usb_device_speed: 2 full speed
    std::uint16_t idVendor = 0;
    std::uint16_t idProduct = 0;
    std::uint16_t bcdDevice = 0;
    std::uint8_t bDeviceClass = 0;
    std::uint8_t bDeviceSubClass = 0;
    std::uint8_t bDeviceProtocol = 0;
    std::uint8_t bConfigurationValue = 0;
    std::uint8_t bNumConfigurations = 0;
    std::uint8_t bNumInterfaces = 0;

    // The device ID vhci expects in the attach line and sends in every CMD_SUBMIT.
    std::uint32_t devId() const { return busNum << 16 | devNum; }

    bool operator==(const DeviceRecord&) const = default;
};

// One interface of a device as OP_REP_DEVLIST lists it.
struct InterfaceRecord {
    std::uint8_t bInterfaceClass = 0;
    std::uint8_t bInterfaceSubClass = 0;
    std::uint8_t bInterfaceProtocol = 0;

    bool operator==(const InterfaceRecord&) const = default;
};

// A device of OP_REP_DEVLIST: its record (whose bNumInterfaces the encoder sets to the count of
// interfaces) and its interfaces.
struct DevlistEntry {
    DeviceRecord device;
    std::vector<InterfaceRecord> interfaces;
};

// The 8-byte header every OP message starts with.
struct OpHeader {
    std::uint16_t version = 0;
    std::uint16_t code = 0;
    std::uint32_t status = 0;
};
OpHeader DecodeOpHeader(const std::uint8_t* header);
std::array<std::uint8_t, kOpHeaderSize> EncodeOpHeader(std::uint16_t code, std::uint32_t status);

std::array<std::uint8_t, kOpReqImportSize> EncodeImportRequest(const std::string& busId);
// The busid of an OP_REQ_IMPORT; empty when the version or the code is not that of one.
std::optional<std::string> DecodeImportRequest(const std::uint8_t* data, std::size_t size);

// status 0: the device record follows; any other status: the header alone (8 bytes).
std::vector<std::uint8_t> EncodeImportReply(std::uint32_t status, const DeviceRecord& device);
// The record of a successful OP_REP_IMPORT of kOpRepImportSize bytes; empty otherwise.
std::optional<DeviceRecord> DecodeImportReply(const std::uint8_t* data, std::size_t size);

// OP_REP_DEVLIST of these devices, status 0.
std::vector<std::uint8_t> EncodeDevlistReply(const std::vector<DevlistEntry>& devices);
// The devices of a whole OP_REP_DEVLIST of `size` bytes with status 0; empty when the message is
// shorter or longer than its count of devices and interfaces says, or not such a reply.
std::optional<std::vector<DevlistEntry>> DecodeDevlistReply(const std::uint8_t* data,
                                                            std::size_t size);

// The 8-byte USB setup packet of a control transfer.
struct SetupPacket {
    std::uint8_t bmRequestType = 0;
    std::uint8_t bRequest = 0;
    std::uint16_t wValue = 0;
    std::uint16_t wIndex = 0;
    std::uint16_t wLength = 0;
};

// A command from vhci: what the 48-byte header says. `unlinkSeqnum` only for CMD_UNLINK; the
// submit fields only for CMD_SUBMIT.
struct UrbCommand {
    std::uint32_t command = 0;
    std::uint32_t seqnum = 0;
    std::uint32_t devId = 0;
    std::uint32_t direction = 0;
    std::uint32_t ep = 0;
    std::uint32_t transferFlags = 0;
    std::uint32_t transferBufferLength = 0;
    std::uint32_t startFrame = 0;
    std::uint32_t numberOfPackets = 0;
    std::uint32_t interval = 0;
    SetupPacket setup;
    std::uint32_t unlinkSeqnum = 0;

    // The count of data bytes that follow the header on the wire: an OUT submit's buffer.
    std::size_t payloadSize() const {
        return command == kCmdSubmit && direction == kDirOut ? transferBufferLength : 0;
    }
};

// Decodes a 48-byte header. Empty for a command other than CMD_SUBMIT or CMD_UNLINK.
std::optional<UrbCommand> DecodeCommand(const std::uint8_t* header);

// RET_SUBMIT for `seqnum`: status 0 or a negative errno; `data` is sent after the header only
// for an IN transfer (then actual_length is its size); for OUT, actual_length is `outLength`.
std::vector<std::uint8_t> EncodeRetSubmit(std::uint32_t seqnum, std::uint32_t direction,
                                          std::int32_t status,
                                          const std::vector<std::uint8_t>& data,
                                          std::uint32_t outLength = 0);
// RET_UNLINK: `seqnum` is the CMD_UNLINK's own seqnum, status -ECONNRESET when the URB was still
// pending (it then gets no RET_SUBMIT), 0 when it had been answered already.
std::array<std::uint8_t, kUrbHeaderSize> EncodeRetUnlink(std::uint32_t seqnum, std::int32_t status);

// Helpers the encoders use, exposed for the emulator's own header reading.
std::uint32_t ReadBe32(const std::uint8_t* p);
std::uint16_t ReadBe16(const std::uint8_t* p);

}  // namespace vantrel::usbip
