#include "app/scpi/scpi_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "scpi/scpi_session.h"

Q_LOGGING_CATEGORY(vantrelScpi, "vantrel.scpi")

namespace vantrel::qt {

namespace {

// Out of descriptors or memory for a new connection: the listening socket stays readable, so it
// is left alone for this long instead of being tried at every turn of the loop.
constexpr int kAcceptRetryMs = 200;

// Why a socket call failed: the usual refusals of bind(2) in the words the server has always
// given them, anything else as the system says it.
QString SocketError(int error) {
    switch (error) {
        case EADDRINUSE:
            return QStringLiteral("The bound address is already in use");
        case EACCES:
        case EPERM:
            return QStringLiteral("The address is protected");
        case EADDRNOTAVAIL:
            return QStringLiteral("The address is not available");
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

// A port number: decimal digits, an optional '+', white space around them ignored.
std::optional<quint16> PortOf(const QString& text) {
    QStringView digits = QStringView(text).trimmed();
    if (digits.startsWith(QLatin1Char('+'))) {
        digits = digits.mid(1);
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    unsigned port = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        port = port * 10 + (c.unicode() - u'0');
        if (port > 65535) {
            return std::nullopt;
        }
    }
    return static_cast<quint16>(port);
}

// accept4(2) failures that concern the one connection it was taking (Linux hands a new
// connection's pending network error to accept): the next one is taken at once.
bool ConnectionError(int error) {
    switch (error) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<ScpiEndpoint> ParseScpiEndpoint(const QString& text, QString* error) {
    ScpiEndpoint endpoint;
    QString portText = text;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        QString host = text.left(colon);
        portText = text.mid(colon + 1);
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
            host = host.mid(1, host.size() - 2);
        }
        const std::optional<IpAddress> address = IpAddress::parse(host);
        if (!address) {
            *error = QStringLiteral("--scpi: not an IP address: ") + host;
            return std::nullopt;
        }
        endpoint.address = *address;
    }
    const std::optional<quint16> port = PortOf(portText);
    if (!port) {
        *error = QStringLiteral("--scpi: not a port number: ") + portText;
        return std::nullopt;
    }
    endpoint.port = *port;
    return endpoint;
}

struct ScpiServer::Client {
    Client(scpi::ScpiDevice& device, int socket)
        : session(device),
          fd(socket),
          readable(socket, QSocketNotifier::Read),
          writable(socket, QSocketNotifier::Write) {
        writable.setEnabled(false);
        deadline.setSingleShot(true);
    }
    ~Client() {
        readable.setEnabled(false);
        writable.setEnabled(false);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    scpi::Session session;
    int fd;
    ClientId id = 0;
    std::string input;
    std::size_t start = 0;    // the first byte of `input` not yet taken
    bool discarding = false;  // dropping an overlong line up to its LF
    std::string output;       // answers the kernel has not taken yet, from `sent` on
    std::size_t sent = 0;
    bool closing = false;    // the client has closed its side: closed once its answers are out
    bool dropped = false;    // closed; taken away at the next turn of the loop
    bool scheduled = false;  // serve() is queued for the next turn of the loop
    QSocketNotifier readable;
    QSocketNotifier writable;
    QTimer deadline;
    QString peer;
    // When it last sent or was sent anything (or connected).
    std::chrono::steady_clock::time_point active = std::chrono::steady_clock::now();

    std::size_t unsent() const { return output.size() - sent; }
};

ScpiServer::ScpiServer(Program& program, QObject* parent)
    : QObject(parent), m_commands(program), m_received(static_cast<std::size_t>(kLineBytes) + 1) {
    m_commands.onReading([this](InstrumentKind kind) { reading(kind); });
    m_acceptRetry.setSingleShot(true);
    m_acceptRetry.setInterval(kAcceptRetryMs);
    connect(&m_acceptRetry, &QTimer::timeout, this, [this] {
        if (m_accepting) {
            m_accepting->setEnabled(true);
        }
    });
}

ScpiServer::~ScpiServer() {
    m_commands.onReading({});
    m_clients.clear();
    m_accepting.reset();
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

bool ScpiServer::listen(const ScpiEndpoint& endpoint, QString* error) {
    if (m_listener >= 0) {
        *error = QStringLiteral("already listening");
        return false;
    }
    const int family = endpoint.address.family();
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = SocketError(errno);
        return false;
    }
    // A restarted server takes its port back while the last run's connections linger in
    // TIME_WAIT; an IPv6 address is IPv6 alone, whatever the system's default.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (family == AF_INET6) {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    socklen_t size = 0;
    const sockaddr_storage where = endpoint.address.withPort(endpoint.port, &size);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&where), size) != 0 ||
        ::listen(fd, kBacklog) != 0) {
        *error = SocketError(errno);
        ::close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t boundSize = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundSize) != 0) {
        *error = SocketError(errno);
        ::close(fd);
        return false;
    }
    m_address = IpAddress::of(bound, &m_port);
    m_listener = fd;
    m_accepting = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_accepting.get(), &QSocketNotifier::activated, this, &ScpiServer::accept);
    qCInfo(vantrelScpi, "listening on %s:%u", qPrintable(m_address.toString()), m_port);
    return true;
}

void ScpiServer::accept() {
    // At most a backlog's worth per turn: the clients already connected have their turn too.
    for (int taken = 0; taken < kBacklog; ++taken) {
        sockaddr_storage from{};
        socklen_t size = sizeof from;
        const int fd = ::accept4(m_listener, reinterpret_cast<sockaddr*>(&from), &size,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (ConnectionError(error)) {
                continue;
            }
            if (error != EAGAIN && error != EWOULDBLOCK) {
                qCWarning(vantrelScpi, "cannot accept a connection: %s; trying again in %d ms",
                          qPrintable(SocketError(error)), kAcceptRetryMs);
                m_accepting->setEnabled(false);
                m_acceptRetry.start();
            }
            return;
        }
        // The address first: it fills the port in (the operands of + may be read in any order).
        quint16 peerPort = 0;
        const QString address = IpAddress::of(from, &peerPort).toString();
        const QString peer = address + QLatin1Char(':') + QString::number(peerPort);
        int open = 0;
        Client* idlest = nullptr;  // the open client silent longest
        for (const auto& entry : m_clients) {
            Client& c = *entry.second;
            if (!c.dropped) {
                ++open;
                if (idlest == nullptr || c.active < idlest->active) {
                    idlest = &c;
                }
            }
        }
        if (open >= kConnections) {
            const auto idle = std::chrono::steady_clock::now() - idlest->active;
            if (idle >= m_idleForItsPlace) {
                const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(idle);
                qCWarning(vantrelScpi,
                          "%s closed: idle for %lld s with every connection taken, "
                          "its place goes to %s",
                          qPrintable(idlest->peer), static_cast<long long>(seconds.count()),
                          qPrintable(peer));
                drop(*idlest, QStringLiteral("idle, its place taken"));
                --open;
            }
        }
        if (open >= kConnections) {
            qCWarning(vantrelScpi, "%s refused: %d connections already", qPrintable(peer),
                      kConnections);
            ::close(fd);
            continue;
        }
        const ClientId id = ++m_nextId;
        auto client = std::make_unique<Client>(m_commands, fd);
        client->id = id;
        client->peer = peer;
        connect(&client->deadline, &QTimer::timeout, this, [this, id] {
            if (Client* c = live(id)) {
                c->session.resume();
                serve(id);
            }
        });
        connect(&client->readable, &QSocketNotifier::activated, this, [this, id] { serve(id); });
        connect(&client->writable, &QSocketNotifier::activated, this, [this, id] {
            if (Client* c = live(id)) {
                send(*c);
            }
        });
        qCDebug(vantrelScpi, "%s connected", qPrintable(peer));
        m_clients.emplace(id, std::move(client));
        serve(id);  // what it sent with its connection
    }
}

ScpiServer::Client* ScpiServer::live(ClientId id) {
    const auto it = m_clients.find(id);
    return it == m_clients.end() || it->second->dropped ? nullptr : it->second.get();
}

void ScpiServer::serve(ClientId id) {
    Client* client = live(id);
    if (client == nullptr) {
        return;
    }
    Client& c = *client;
    c.scheduled = false;
    // What a line that has just ended its wait answered (the deadline's call comes here).
    if (!flush(c)) {
        return;
    }
    for (int lines = 0;;) {
        if (c.session.waiting()) {
            // The client's next lines stay in the kernel until the wait ends.
            c.readable.setEnabled(false);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *c.session.deadline() - scpi::Session::Clock::now());
            c.deadline.start(static_cast<int>(std::max<long long>(left.count(), 0) + 1));
            break;
        }
        const std::size_t lf = c.input.find('\n', c.start);
        if (lf != std::string::npos) {
            if (c.discarding) {
                c.discarding = false;
                c.start = lf + 1;
                continue;
            }
            if (lines == kLinesPerTurn) {
                // The others' turn: this client goes on at the next turn of the loop.
                serveLater(c);
                break;
            }
            ++lines;
            std::size_t end = lf;
            if (end > c.start && c.input[end - 1] == '\r') {
                --end;
            }
            c.session.run(std::string_view(c.input).substr(c.start, end - c.start));
            c.start = lf + 1;
            if (!flush(c)) {
                return;
            }
            continue;
        }
        c.input.erase(0, c.start);
        c.start = 0;
        if (c.input.size() > static_cast<std::size_t>(kLineBytes)) {
            if (!c.discarding) {
                qCWarning(vantrelScpi, "%s sent a line longer than %lld bytes: dropped",
                          qPrintable(c.peer), static_cast<long long>(kLineBytes));
                c.session.queueError(scpi::error::InputBufferOverrun, "line too long");
            }
            c.discarding = true;
            c.input.clear();
        }
        if (c.closing) {
            break;
        }
        const std::size_t room = static_cast<std::size_t>(kLineBytes) + 1 - c.input.size();
        const ssize_t n = ::recv(c.fd, m_received.data(), room, 0);
        if (n > 0) {
            c.active = std::chrono::steady_clock::now();
            c.input.append(m_received.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            // Every line it sent has run: its answers go out, then the connection is closed.
            c.closing = true;
            c.readable.setEnabled(false);
            break;
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error == EAGAIN || error == EWOULDBLOCK) {
            c.readable.setEnabled(true);
            break;
        }
        drop(c, error == ECONNRESET ? QStringLiteral("the client closed the connection")
                                    : SocketError(error));
        return;
    }
    send(c);
}

void ScpiServer::serveLater(Client& c) {
    c.readable.setEnabled(false);
    if (!c.scheduled) {
        c.scheduled = true;
        QTimer::singleShot(0, this, [this, id = c.id] { serve(id); });
    }
}

bool ScpiServer::flush(Client& c) {
    std::string out = c.session.takeOutput();
    if (!out.empty() && !c.dropped) {
        if (c.unsent() == 0) {
            c.output = std::move(out);
        } else {
            c.output.erase(0, c.sent);
            c.output += out;
        }
        c.sent = 0;
        if (c.unsent() > static_cast<std::size_t>(kOutputBytes) && send(c) &&
            c.unsent() > static_cast<std::size_t>(kOutputBytes)) {
            drop(c,
                 QStringLiteral("it does not read its answers (%1 bytes waiting)").arg(c.unsent()));
        }
    }
    return !c.dropped;
}

bool ScpiServer::send(Client& c) {
    while (c.unsent() > 0) {
        const ssize_t n = ::send(c.fd, c.output.data() + c.sent, c.unsent(), MSG_NOSIGNAL);
        if (n >= 0) {
            c.active = std::chrono::steady_clock::now();
            c.sent += static_cast<std::size_t>(n);
            continue;
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // The rest when the kernel has room for it.
            c.writable.setEnabled(true);
            return true;
        }
        drop(c, error == EPIPE || error == ECONNRESET
                    ? QStringLiteral("the client closed the connection")
                    : SocketError(error));
        return false;
    }
    c.output.clear();
    c.sent = 0;
    c.writable.setEnabled(false);
    if (c.closing) {
        drop(c, QStringLiteral("the client closed the connection"));
        return false;
    }
    return true;
}

void ScpiServer::reading(InstrumentKind) {
    // Every client waiting for a reading goes on; a client waiting for the other kind sees no
    // change and waits on.
    std::vector<ClientId> waiting;
    for (auto& [id, client] : m_clients) {
        if (client->session.waiting() && !client->dropped) {
            waiting.push_back(id);
        }
    }
    for (const ClientId id : waiting) {
        const auto it = m_clients.find(id);
        if (it == m_clients.end() || it->second->dropped) {
            continue;
        }
        Client& c = *it->second;
        c.session.resume();
        if (!c.session.waiting()) {
            c.deadline.stop();
            // Answer now; the client's next lines at the next turn of the loop, after the
            // reading's own work is done.
            if (flush(c) && send(c)) {
                serveLater(c);
            }
        }
    }
}

void ScpiServer::drop(Client& c, const QString& reason) {
    if (c.dropped) {
        return;
    }
    c.dropped = true;
    c.deadline.stop();
    c.readable.setEnabled(false);
    c.writable.setEnabled(false);
    qCDebug(vantrelScpi, "%s closed: %s", qPrintable(c.peer), qPrintable(reason));
    ::close(c.fd);
    c.fd = -1;
    // Taken away once the calls that led here have returned.
    QTimer::singleShot(0, this, [this, id = c.id] { m_clients.erase(id); });
}

std::unique_ptr<ScpiServer> StartScpiServer(Program& program,
                                            const std::optional<ScpiEndpoint>& endpoint) {
    if (!endpoint) {
        return nullptr;
    }
    auto server = std::make_unique<ScpiServer>(program);
    QString error;
    if (!server->listen(*endpoint, &error)) {
        std::fprintf(stderr, "vantrel: --scpi: cannot listen on %s:%u: %s\n",
                     qPrintable(endpoint->address.toString()), endpoint->port, qPrintable(error));
        std::exit(1);
    }
    std::fprintf(stderr, "vantrel: SCPI server on %s:%u\n",
                 qPrintable(server->address().toString()), server->port());
    std::fflush(stderr);
    return server;
}

}  // namespace vantrel::qt
