/*
 * Moves whole buffers over a descriptor by looping on partial transfers, advancing the pointer and
 * shrinking the size until nothing is left.
 */
#include "usbip/socket_io.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel::usbip {

bool ReadExact(int fd, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = read(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // read() returning 0 leaves errno as it was, so it is cleared to tell the end of the
            // stream from an error.
            if (n == 0) {
                errno = 0;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace vantrel::usbip
