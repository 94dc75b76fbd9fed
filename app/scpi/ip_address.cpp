/*
 * Converts IP addresses between text and the kernel's socket structures. An IpAddress keeps one
 * sockaddr_storage whose family decides whether the V4 or the V6 view applies. Its port stays 0:
 * of() takes the port out, and withPort() puts one into a copy. An IPv6 zone is held twice, as
 * text for toString() and as the scope id for the socket calls.
 */
#include "app/scpi/ip_address.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <cstdint>

namespace vantrel::qt {

namespace {

// sockaddr_storage is sized and aligned to hold either structure, which these views rely on.
sockaddr_in& V4(sockaddr_storage& s) {
    return *reinterpret_cast<sockaddr_in*>(&s);
}
const sockaddr_in& V4(const sockaddr_storage& s) {
    return *reinterpret_cast<const sockaddr_in*>(&s);
}
sockaddr_in6& V6(sockaddr_storage& s) {
    return *reinterpret_cast<sockaddr_in6*>(&s);
}
const sockaddr_in6& V6(const sockaddr_storage& s) {
    return *reinterpret_cast<const sockaddr_in6*>(&s);
}

// The interface index a zone names: a number, or an interface's name (0 when none has it).
std::uint32_t ZoneIndex(const QByteArray& zone) {
    bool number = false;
    // A number is taken as it is, without asking whether an interface has that index.
    const uint index = zone.toUInt(&number);
    if (number) {
        return index;
    }
    return ::if_nametoindex(zone.constData());
}

}  // namespace

IpAddress::IpAddress() {
    sockaddr_in& a = V4(m_address);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
}

std::optional<IpAddress> IpAddress::parse(const QString& text) {
    // White space around the address is ignored, inside it refused.
    const QString simple = text.simplified();
    const QByteArray s = simple.toLatin1();
    // simplified() has already trimmed the ends, so a space left here was inside the address.
    // Converting back exposes characters that Latin-1 can't hold.
    if (s.isEmpty() || s.contains(' ') || QString::fromLatin1(s) != simple) {
        return std::nullopt;
    }
    IpAddress address;
    address.m_address = {};
    if (s.contains(':')) {
        const qsizetype percent = s.indexOf('%');
        // inet_pton takes no zone, so "fe80::1%eth0" is cut into "fe80::1" and "eth0".
        const QByteArray host = percent < 0 ? s : s.left(percent);
        sockaddr_in6& a = V6(address.m_address);
        a.sin6_family = AF_INET6;
        if (::inet_pton(AF_INET6, host.constData(), &a.sin6_addr) != 1) {
            return std::nullopt;
        }
        if (percent >= 0 && percent + 1 < s.size()) {
            const QByteArray zone = s.mid(percent + 1);
            address.m_zone = QString::fromLatin1(zone);
            a.sin6_scope_id = ZoneIndex(zone);
        }
        return address;
    }
    sockaddr_in& a = V4(address.m_address);
    a.sin_family = AF_INET;
    // inet_aton reports failure as 0.
    if (::inet_aton(s.constData(), &a.sin_addr) == 0) {
        return std::nullopt;
    }
    return address;
}

IpAddress IpAddress::of(const sockaddr_storage& address, quint16* port) {
    IpAddress result;
    result.m_address = address;
    if (address.ss_family == AF_INET6) {
        sockaddr_in6& a = V6(result.m_address);
        if (port != nullptr) {
            *port = ntohs(a.sin6_port);
        }
        a.sin6_port = 0;
        if (a.sin6_scope_id != 0) {
            char name[IF_NAMESIZE] = {};
            // When the index no longer has a name, the number stands in: 7 is shown as "%7".
            result.m_zone = ::if_indextoname(a.sin6_scope_id, name) != nullptr
                                ? QString::fromLatin1(name)
                                : QString::number(a.sin6_scope_id);
        }
    } else {
        sockaddr_in& a = V4(result.m_address);
        if (port != nullptr) {
            *port = ntohs(a.sin_port);
        }
        a.sin_port = 0;
    }
    return result;
}

QString IpAddress::toString() const {
    char text[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET6) {
        ::inet_ntop(AF_INET6, &V6(m_address).sin6_addr, text, sizeof text);
        QString s = QString::fromLatin1(text);
        if (!m_zone.isEmpty()) {
            s += QLatin1Char('%') + m_zone;
        }
        return s;
    }
    ::inet_ntop(AF_INET, &V4(m_address).sin_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

sockaddr_storage IpAddress::withPort(quint16 port, socklen_t* size) const {
    sockaddr_storage s = m_address;
    // The size must be that of the family's own structure, not of sockaddr_storage.
    if (family() == AF_INET6) {
        V6(s).sin6_port = htons(port);
        *size = sizeof(sockaddr_in6);
    } else {
        V4(s).sin_port = htons(port);
        *size = sizeof(sockaddr_in);
    }
    return s;
}

}  // namespace vantrel::qt
