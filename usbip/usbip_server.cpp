/*
 * Runs a single poll loop that accepts connections, collects their requests and hands imported
 * devices to connections of their own. A new socket sits in m_waiting until readRequest() has its
 * header; a device list is answered at once, while an import needs more bytes and then moves to
 * m_attached as a UrbConnection. Waiting and attached entries are changed on the serving thread
 * alone: a connection that ends, or a stop request, only writes to the m_wake eventfd, and the
 * loop does the rest. m_imported runs parallel to m_devices and keeps a device from being attached
 * twice. Both run() and the destructor finish with endAll().
 */
#include "usbip/usbip_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "usbip/socket_io.h"

namespace vantrel::usbip {

namespace {

// Reads errno, so it must be called before any other call that could change it.
std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// "a.b.c.d:port" or "[v6]:port".
std::string PeerText(const sockaddr_storage& address) {
    // The "?" remains as the address if inet_ntop fails.
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
    }
    const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    return "[" + std::string(text) + "]:" + std::to_string(ntohs(a.sin6_port));
}

// A text from the peer as it may go into the log: printable ASCII, anything else as '?'.
std::string Printable(const std::string& text) {
    std::string out = text;
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c < 0x20 || c > 0x7E; }, '?');
    return out;
}

std::string Hex4(std::uint32_t value) {
    char text[16];
    // Four digits is a minimum: 0x111 prints as 0x0111, and a full 32-bit value prints all eight,
    // which still fits the buffer.
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

}  // namespace

UsbipServer::UsbipServer(std::vector<OfferedDevice> devices, const ServerOptions& options, Log log)
    : m_devices(std::move(devices)),
      m_imported(m_devices.size(), false),
      m_options(options),
      m_log(std::move(log)) {
    sockaddr_storage address{};
    socklen_t length = 0;
    // Both references view the same storage, so setting the family through either one also sets
    // address.ss_family, which the code below tests.
    auto& v4 = reinterpret_cast<sockaddr_in&>(address);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
    if (inet_pton(AF_INET, options.address.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(options.port);
        length = sizeof v4;
    } else if (inet_pton(AF_INET6, options.address.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(options.port);
        length = sizeof v6;
    } else {
        throw std::runtime_error("not a numeric IPv4 or IPv6 address: " +
                                 Printable(options.address));
    }
    m_listener = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listener < 0) {
        throw SystemError("socket");
    }
    // A server started again at once finds its port free, though connections of the last run
    // may still linger in TIME_WAIT.
    const int one = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const std::string where =
        (address.ss_family == AF_INET6 ? "[" + options.address + "]" : options.address) + ":" +
        std::to_string(options.port);
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listener, static_cast<int>(kMaxWaiting)) != 0) {
        // The error text is taken before close(), which could overwrite errno. The listener is
        // closed by hand because the destructor doesn't run when a constructor throws.
        const std::runtime_error error = SystemError("listening on " + where);
        close(m_listener);
        throw error;
    }
    // With port 0 the kernel has picked a port, so the bound address is read back for port() and
    // the log line.
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.ss_family == AF_INET ? v4.sin_port : v6.sin6_port);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_log("listening on " + PeerText(address));
}

UsbipServer::~UsbipServer() {
    // Connections go first, since their end callback writes to m_wake, which must still be open
    // then.
    endAll();
    close(m_listener);
    close(m_wake);
}

// Called from connection threads and, through requestStop(), from signal handlers, so it does
// nothing but a write, which is async-signal-safe.
void UsbipServer::wake() {
    const std::uint64_t one = 1;
    if (write(m_wake, &one, sizeof one) < 0) {
        // The counter is full only after 2^64 - 2 wake-ups: the loop is awake anyway.
    }
}

void UsbipServer::requestStop() {
    // The flag is set before the wake-up. The other way round, the loop could consume the wake-up,
    // see no stop and go back to sleep.
    m_stop = true;
    wake();
}

int UsbipServer::timeoutMs() const {
    // With nobody waiting there is no deadline, and -1 lets poll sleep until a descriptor is
    // ready.
    int timeout = -1;
    const auto now = std::chrono::steady_clock::now();
    for (const Waiting& w : m_waiting) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now).count();
        // The cast drops fractions, so 1 ms is added to avoid waking just before the deadline: 2.7
        // ms left gives 3. A deadline already past gives 1.
        const int ms = static_cast<int>(std::max<long long>(left, 0) + 1);
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
    }
    return timeout;
}

void UsbipServer::run() {
    std::vector<pollfd> fds;
    std::vector<std::list<Waiting>::iterator> polled;
    while (!m_stop) {
        // The wake eventfd and the listener hold slots 0 and 1, so polled[i] belongs to fds[i +
        // 2]. All revents start at 0, so a poll interrupted by a signal finds nothing ready below.
        fds.assign({{m_wake, POLLIN, 0}, {m_listener, POLLIN, 0}});
        polled.clear();
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            fds.push_back({it->fd, POLLIN, 0});
            polled.push_back(it);
        }
        if (poll(fds.data(), fds.size(), timeoutMs()) < 0 && errno != EINTR) {
            m_log("error: poll: " + std::string(std::strerror(errno)));
            break;
        }
        // One read resets the counter, merging any number of wake-ups. It comes before reap() so
        // that a connection ending later leaves the eventfd readable for the next poll.
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            if (read(m_wake, &count, sizeof count) < 0) {
                // Not readable after all: nothing to take.
            }
        }
        // Done before the requests are read, so a device whose connection has just ended can be
        // imported again in the same pass.
        reap();
        if (m_stop) {
            break;
        }
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Waiting& w = *polled[i];
            if ((fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !readRequest(w)) {
                // An import that succeeded has set fd to -1, because the socket now belongs to its
                // UrbConnection.
                if (w.fd >= 0) {
                    close(w.fd);
                }
                // Erasing from a list leaves the other iterators in polled valid.
                m_waiting.erase(polled[i]);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        // Runs after the reads, so a request completed in this pass is answered even if its
        // deadline has just gone by.
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            if (it->deadline <= now) {
                refuse(*it, "no whole request within " +
                                std::to_string(m_options.requestTimeout.count()) + " ms");
                close(it->fd);
                it = m_waiting.erase(it);
            } else {
                ++it;
            }
        }
        // Comes last: new connections have no slot in fds yet and are polled from the next pass
        // on.
        if ((fds[1].revents & POLLIN) != 0) {
            accept();
        }
    }
    endAll();
}

void UsbipServer::accept() {
    // Takes every pending connection until the non-blocking listener has none left. After an
    // interrupted or aborted accept it returns too, and poll reports the listener again if more
    // are queued.
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = accept4(m_listener, reinterpret_cast<sockaddr*>(&address), &length,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR &&
                errno != ECONNABORTED) {
                m_log("error: accept: " + std::string(std::strerror(errno)));
            }
            return;
        }
        Waiting w;
        w.fd = fd;
        w.peer = PeerText(address);
        // Set once for the whole request and not extended as bytes arrive, so a peer sending one
        // byte at a time gains no extra time.
        w.deadline = std::chrono::steady_clock::now() + m_options.requestTimeout;
        // With 16 already waiting, the next one is closed, and the loop goes on to drain the
        // queue.
        if (m_waiting.size() >= kMaxWaiting) {
            refuse(w, "more than " + std::to_string(kMaxWaiting) + " connections waiting");
            close(fd);
            continue;
        }
        m_waiting.push_back(w);
    }
}

// Only logs; closing the socket is left to the caller.
void UsbipServer::refuse(const Waiting& w, const std::string& reason) {
    m_log(w.peer + " refused: " + reason);
}

bool UsbipServer::readRequest(Waiting& w) {
    // Asks for no more than the current stage still needs, so anything the client sends after its
    // request stays in the socket for the URB stage.
    const ssize_t n = recv(w.fd, w.request.data() + w.got, w.need - w.got, MSG_DONTWAIT);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            return true;
        }
        refuse(w, "read: " + std::string(std::strerror(errno)));
        return false;
    }
    if (n == 0) {
        refuse(w, w.got == 0 ? "closed the connection without a request"
                             : "closed the connection after " + std::to_string(w.got) + " of " +
                                   std::to_string(w.need) + " bytes of its request");
        return false;
    }
    w.got += static_cast<std::size_t>(n);
    if (w.got < w.need) {
        return true;
    }
    // need tells the stage: still the header size means the header has just been completed,
    // otherwise it is the whole import request.
    if (w.need == kOpHeaderSize) {
        return answerHeader(w);
    }
    answerImport(w);
    return false;
}

bool UsbipServer::answerHeader(Waiting& w) {
    const OpHeader header = DecodeOpHeader(w.request.data());
    if (header.version != kVersion) {
        refuse(w, "protocol version " + Hex4(header.version) + ", not " + Hex4(kVersion));
        return false;
    }
    if (header.code == kOpReqImport) {
        // The header stays in the buffer and got keeps its value, so the next read appends the
        // remaining 32 bytes behind it.
        w.need = kOpReqImportSize;
        return true;
    }
    if (header.code != kOpReqDevlist) {
        refuse(w, "unknown request code " + Hex4(header.code));
        return false;
    }
    std::vector<DevlistEntry> entries;
    entries.reserve(m_devices.size());
    for (const OfferedDevice& d : m_devices) {
        entries.push_back(d.entry);
    }
    const std::vector<std::uint8_t> reply = EncodeDevlistReply(entries);
    if (!WriteAll(w.fd, reply.data(), reply.size())) {
        refuse(w, "device list not sent: " + std::string(std::strerror(errno)));
        return false;
    }
    m_log(w.peer + " listed " + std::to_string(entries.size()) + " devices");
    return false;
}

void UsbipServer::answerImport(Waiting& w) {
    const std::string busId =
        DecodeImportRequest(w.request.data(), w.request.size()).value_or(std::string());
    // The first match wins, so bus IDs should be unique among the offered devices.
    const auto found =
        std::find_if(m_devices.begin(), m_devices.end(),
                     [&](const OfferedDevice& d) { return d.entry.device.busId == busId; });
    const auto refuseImport = [&](std::uint32_t status, const std::string& reason) {
        const std::vector<std::uint8_t> reply = EncodeImportReply(status, {});
        // The result is ignored because the connection is closed either way.
        WriteAll(w.fd, reply.data(), reply.size());
        refuse(w, "import of " + Printable(busId) + ": " + reason);
    };
    if (found == m_devices.end()) {
        refuseImport(kOpNoDevice, "no such device");
        return;
    }
    const auto index = static_cast<std::size_t>(found - m_devices.begin());
    if (m_imported[index]) {
        refuseImport(kOpDeviceBusy, "attached already");
        return;
    }
    if (found->attached) {
        found->attached();
    }
    // From here on the connection carries URBs: blocking I/O on the connection's own thread.
    fcntl(w.fd, F_SETFL, fcntl(w.fd, F_GETFL) & ~O_NONBLOCK);
    // Sends small replies at once instead of holding them back to be merged with later ones.
    const int one = 1;
    setsockopt(w.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const std::vector<std::uint8_t> reply = EncodeImportReply(kOpOk, found->entry.device);
    if (!WriteAll(w.fd, reply.data(), reply.size())) {
        refuse(w, "import of " + busId + ": reply not sent: " + std::strerror(errno));
        // attached() has already run, and this device never enters m_attached, so reap() would not
        // make the matching detached() call.
        if (found->detached) {
            found->detached();
        }
        return;
    }
    const bool exchanges = m_options.logExchanges;
    // Captures copies, not references, since the connection keeps using the log after this
    // function returns. Lines starting with "error: " pass even when exchanges are not logged.
    auto log = [log = m_log, busId, exchanges](const std::string& line) {
        if (exchanges || line.rfind("error: ", 0) == 0) {
            log(busId + " " + line);
        }
    };
    m_imported[index] = true;
    // The end callback only wakes the loop; reap() then destroys the connection on the serving
    // thread.
    m_attached.push_back(
        {index, std::make_unique<UrbConnection>(*found->device, w.fd, log, [this] { wake(); })});
    w.fd = -1;
    m_log(w.peer + " imported " + busId);
}

void UsbipServer::reap() {
    for (auto it = m_attached.begin(); it != m_attached.end();) {
        if (!it->connection->ended()) {
            ++it;
            continue;
        }
        // The connection is destroyed before detached() runs and before the device is marked free,
        // so neither happens while it still exists.
        it->connection.reset();
        OfferedDevice& device = m_devices[it->device];
        m_imported[it->device] = false;
        if (device.detached) {
            device.detached();
        }
        m_log(device.entry.device.busId + " detached");
        it = m_attached.erase(it);
    }
}

// May run twice, from run() and then from the destructor. The lists are empty the second time, so
// detached() isn't called again.
void UsbipServer::endAll() {
    for (Attached& a : m_attached) {
        a.connection.reset();  // shuts the connection down: the client's kernel unplugs it
        m_imported[a.device] = false;
        if (m_devices[a.device].detached) {
            m_devices[a.device].detached();
        }
    }
    m_attached.clear();
    for (const Waiting& w : m_waiting) {
        close(w.fd);
    }
    m_waiting.clear();
}

}  // namespace vantrel::usbip
