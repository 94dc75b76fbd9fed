// An IPv4 or IPv6 address as the socket calls take it (a sockaddr_in or sockaddr_in6 with the
// port left 0), with its text: what the SCPI server listens on and what it names its clients by.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vantrel::qt {

class IpAddress {
  public:
    // 127.0.0.1.
    IpAddress();

    // The address `text` names, or nothing. Surrounding white space is ignored. IPv4 in any
    // form inet_aton(3) reads ("127.0.0.1", "127.1", "0x7f.1"); IPv6 as inet_pton(3) reads it,
    // with an optional zone after '%' ("fe80::1%eth0", "fe80::1%2"). No host names.
    static std::optional<IpAddress> parse(const QString& text);
    // The address of a socket address the kernel gave (getsockname, accept); its port in `port`.
    static IpAddress of(const sockaddr_storage& address, quint16* port = nullptr);

    int family() const { return m_address.ss_family; }  // AF_INET or AF_INET6
    // "127.0.0.1", "::1", "fe80::1%eth0".
    QString toString() const;
    // The socket address of this address and `port`, for bind(2); its size in `size`.
    sockaddr_storage withPort(quint16 port, socklen_t* size) const;

  private:
    sockaddr_storage m_address{};
    QString m_zone;  // the IPv6 zone as written, when one was
};

}  // namespace vantrel::qt
