/*
 * Reads a user name and a password from a small private file. ReadCredentialsFile opens the file
 * once and checks type, permissions and size on the open descriptor, so that what was checked is
 * also what is read. The content is then split by two calls of TakeLine, whose order gives the
 * lines their meaning. A failed check sets `error` and still passes through the one close().
 */
#include "mqtt/credentials_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vantrel::mqtt {

namespace {

constexpr std::size_t kMaxFileBytes = 4096;

// Removes the first line from `text` and returns it without its line end: "user\r\nsecret" gives
// "user" and leaves "secret". Without a '\n' it takes the rest; on an empty text it returns an
// empty line.
std::string TakeLine(std::string& text) {
    const std::size_t end = text.find('\n');
    std::string line = text.substr(0, end);
    text.erase(0, end == std::string::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace

std::optional<Credentials> ReadCredentialsFile(const std::string& path, std::string& error) {
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link. O_NONBLOCK
    // keeps the open of a FIFO without a writer from hanging; the regular-file check then refuses
    // it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot open the credentials file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        error = "cannot read the credentials file " + path + ": " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = "the credentials file " + path + " is not a regular file";
        // Any permission bit for group or others refuses the file: 0640 & 077 is 040, so it is
        // reported as "0640".
        ok = false;
    } else if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = "permissions " + std::string(mode) + " for the credentials file " + path +
                " are too open: it must not be accessible by others (chmod 600 " + path + ")";
        ok = false;
    } else if (st.st_size > static_cast<off_t>(kMaxFileBytes)) {
        error = "the credentials file " + path + " is longer than 4096 bytes";
        ok = false;
    } else {
        char buffer[kMaxFileBytes];
        ssize_t n = 0;
        // The size was taken earlier, so the loop has its own bound in case the file grows
        // meanwhile.
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < kMaxFileBytes) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        if (n < 0) {
            error = "cannot read the credentials file " + path + ": " + std::strerror(errno);
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) {
        return std::nullopt;
    }
    Credentials c;
    c.user = TakeLine(text);
    c.password = TakeLine(text);
    // Only the user name is required. A missing second line gives an empty password, and lines
    // after the second are ignored.
    if (c.user.empty()) {
        error = "the credentials file " + path + " has no user name on its first line";
        return std::nullopt;
    }
    return c;
}

}  // namespace vantrel::mqtt
