/*
 * Breaks the text of a broker URL into scheme, host, port and topic prefix, and checks each part
 * before it is stored. ParseBrokerUrl works from left to right on views into the caller's text and
 * returns at the first part it refuses, with `error` set and no broker. The scheme sets a default
 * port, which an explicit port then replaces. The path goes through ValidPrefix last, since it
 * becomes the start of every topic.
 */
#include "mqtt/broker_url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vantrel::mqtt {

namespace {

// The cast matters where char is signed: without it the bytes of a UTF-8 character would be
// negative and count as control characters.
bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// Walks the prefix level by level. "a/b" passes with levels "a" and "b"; "a//b", "/a" and "a/"
// each yield an empty level and fail.
bool ValidPrefix(std::string_view prefix) {
    if (prefix.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = prefix.find('/', start);
        // On the last level `slash` is npos, and substr cuts the huge length down to what is left.
        const std::string_view level = prefix.substr(start, slash - start);
        if (level.empty()) {
            return false;
        }
        if (std::any_of(level.begin(), level.end(),
                        [](char c) { return c == '+' || c == '#' || IsControl(c); })) {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

}  // namespace

std::optional<BrokerUrl> ParseBrokerUrl(std::string_view url, std::string& error) {
    BrokerUrl broker;
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos) {
        error = "not a broker URL (mqtt://host[:port]/prefix or mqtts://...): " + std::string(url);
        return std::nullopt;
    }
    const std::string_view scheme = url.substr(0, colon);
    if (scheme == "mqtt") {
        broker.tls = false;
        broker.port = 1883;
    } else if (scheme == "mqtts") {
        broker.tls = true;
        broker.port = 8883;
    } else {
        error = "unknown scheme \"" + std::string(scheme) + "\" (mqtt or mqtts)";
        return std::nullopt;
    }
    std::string_view rest = url.substr(colon + 3);
    const std::size_t pathStart = rest.find('/');
    std::string_view authority = rest.substr(0, pathStart);
    std::string_view path =
        pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart + 1);

    // Runs before the host and port checks, because their messages quote the authority and would
    // show a password. An '@' in the path is not affected.
    if (authority.find('@') != std::string_view::npos) {
        error =
            "a user name or password in the URL is refused: give them with "
            "--mqtt-credentials FILE";
        return std::nullopt;
    }
    std::string_view port;
    // An IPv6 address has colons of its own, so the port is looked for only after the ']'.
    // "[::1]:1884" gives the host "::1", `after` ":1884" and the port "1884".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            error = "an IPv6 address without its ']': " + std::string(authority);
            return std::nullopt;
        }
        broker.host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "not a host name: " + std::string(authority);
                return std::nullopt;
            }
            port = after.substr(1);
            if (port.empty()) {
                error = "a ':' without a port: " + std::string(authority);
                return std::nullopt;
            }
        }
    } else {
        const std::size_t portColon = authority.rfind(':');
        broker.host = std::string(authority.substr(0, portColon));
        if (portColon != std::string_view::npos) {
            port = authority.substr(portColon + 1);
            if (port.empty()) {
                error = "a ':' without a port: " + std::string(authority);
                return std::nullopt;
            }
        }
    }
    // ':' is let through for an IPv6 address, which arrives here without its brackets.
    const bool hostOk =
        !broker.host.empty() && std::all_of(broker.host.begin(), broker.host.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' ||
                   c == '_' || c == ':';
        });
    if (!hostOk) {
        error = "not a host name: \"" + broker.host + "\"";
        return std::nullopt;
    }
    // An empty `port` means none was given, and the scheme's default stays.
    if (!port.empty()) {
        int value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The whole text must be a number: "18x" stops before the end, "99999999999" sets `ec`,
        // and "0" falls below the range.
        if (ec != std::errc{} || end != port.data() + port.size() || value < 1 || value > 65535) {
            error = "not a port (1 to 65535): " + std::string(port);
            return std::nullopt;
        }
        broker.port = value;
    }
    const bool noPath = path.empty();
    if (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    if (noPath) {
        broker.prefix = "vantrel";
    } else if (!ValidPrefix(path)) {
        error = "not a topic prefix (levels separated by '/', none empty, no '+' or '#'): " +
                std::string(path);
        return std::nullopt;
    } else {
        broker.prefix = std::string(path);
    }
    return broker;
}

}  // namespace vantrel::mqtt
