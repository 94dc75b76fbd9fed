// The broker's user name and password, read from a file of two lines: the user name, then the
// password (a line end after each is optional; a CR before it is dropped). The file must be a
// regular file that neither its group nor others may read or write (mode 0600 or 0400), as ssh
// asks of a private key; a file open to others is refused with its mode in the reason.
// Neither value is ever logged.
#pragma once

#include <optional>
#include <string>

namespace vantrel::mqtt {

struct Credentials {
    std::string user;
    std::string password;
};

// The credentials of `path`, or nothing with the reason in `error`.
std::optional<Credentials> ReadCredentialsFile(const std::string& path, std::string& error);

}  // namespace vantrel::mqtt
