// Blocking reads and writes of whole buffers on a socket, retried on EINTR.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel::usbip {

// Reads exactly `size` bytes. False at the end of the stream or on an error (errno says which;
// 0 at the end of the stream).
bool ReadExact(int fd, std::uint8_t* data, std::size_t size);
// Writes all `size` bytes, never raising SIGPIPE. False on an error (errno says which).
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size);

}  // namespace vantrel::usbip
