// The report-ID rule of the instruments' feature report as hidapi's hidraw backend presents it.
// This is the one place that knows it; HidapiDevice asks these two functions, nothing else does.
//
// The instruments have a single feature report of 8 bytes and no numbered reports. hidapi
// addresses it as report ID 0 and always puts the report ID in byte 0 of the buffer:
//
//   byte 0     report ID, 0
//   byte 1..8  the 8 bytes of the CommandFrame
//
// send: hid_send_feature_report(dev, buf, 9) returns the number of bytes written, 9 on success
//       (the USB driver sends the 8 frame bytes and counts the skipped ID byte), -1 on error.
// get:  hid_get_feature_report(dev, buf, 9) with buf[0] = 0 returns 9 on success with the frame
//       in bytes 1..8 and byte 0 still the report ID 0; -1 on error.
//
// A get that returns 8 is a failure. On the path a real instrument takes (usbhid) 8 means the
// instrument answered only 7 of its 8 bytes: bytes 1..7 hold them and byte 8 is stale. A driver
// that hands back the frame without the report-ID byte (uhid passes a device's 8-byte reply
// through as it is, frame in bytes 0..7) returns 8 as well. The two can't be told apart from the
// count, and taking either for the other hands the link a frame with one wrong byte that the
// checksum (bytes 2..6 only) may well accept, so neither is accepted. A device emulated over uhid
// answers with 9 bytes, a 0 first, as the USB driver does.
#pragma once

#include <cstdint>

namespace vantrel::hid {

inline constexpr std::uint8_t kFeatureReportId = 0;
inline constexpr int kFeatureReportLength = 9;  // report ID + 8 frame bytes

// True when hid_send_feature_report's result `returned` for a 9-byte report means it was sent:
// exactly 9. Anything else (-1, a short write) is false.
bool FeatureReportSent(int returned);

// True when hid_get_feature_report's result `returned` for a 9-byte buffer means the frame is in
// bytes 1..8: exactly 9 with byte 0 (`reportIdByte`, as the call left it) equal to report ID 0.
// -1, 0..8 and any other count, or another report ID in byte 0, are false.
bool FeatureReportReceived(int returned, std::uint8_t reportIdByte);

}  // namespace vantrel::hid
