#include "recording/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel {

int CreateNewFile(const std::string& path) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    constexpr mode_t kMode = 0666;  // narrowed by the umask, as for any document the user saves
    int fd = -1;
    do {
        fd = ::open(path.c_str(), kFlags, kMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, std::string_view bytes, off_t& offset, WriteCall call) {
    if (call == nullptr) {
        call = ::write;
    }
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = call(fd, next, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            errno = EIO;  // a regular file that takes nothing: give up rather than spin
            return false;
        }
        next += n;
        left -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace vantrel
