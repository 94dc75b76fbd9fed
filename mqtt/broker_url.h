// The broker named on the command line:
//
//   mqtt://host[:port][/prefix]    plain TCP, port 1883 by default
//   mqtts://host[:port][/prefix]   TLS, port 8883 by default
//
// host is a name, an IPv4 address or an IPv6 address in brackets ([::1]). prefix is the first
// part of every topic (default "vantrel"): one or more levels separated by '/', none of them
// empty, without the wildcards '+' and '#' and without control characters; one '/' at its end is
// dropped. A user name or password in the URL is refused: they belong in the credentials file,
// where no process list or shell history shows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::mqtt {

struct BrokerUrl {
    bool tls = false;
    std::string host;
    int port = 0;
    std::string prefix;
};

// The broker of `url`, or nothing with the reason in `error` (naming the bad part).
std::optional<BrokerUrl> ParseBrokerUrl(std::string_view url, std::string& error);

}  // namespace vantrel::mqtt
