#include "app/scpi/scpi_server.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "scpi/scpi_session.h"

Q_LOGGING_CATEGORY(vantrelScpi, "vantrel.scpi")

namespace vantrel::qt {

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
        if (!endpoint.address.setAddress(host)) {
            *error = QStringLiteral("--scpi: not an IP address: ") + host;
            return std::nullopt;
        }
    }
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    if (!ok || port > 65535) {
        *error = QStringLiteral("--scpi: not a port number: ") + portText;
        return std::nullopt;
    }
    endpoint.port = static_cast<quint16>(port);
    return endpoint;
}

struct ScpiServer::Client {
    explicit Client(scpi::ScpiDevice& device) : session(device) {}
    scpi::Session session;
    QByteArray input;
    qsizetype start = 0;      // the first byte of `input` not yet taken
    bool discarding = false;  // dropping an overlong line up to its LF
    bool dropped = false;
    QTcpSocket* socket = nullptr;
    QTimer deadline;
    QString peer;
};

ScpiServer::ScpiServer(Program& program, QObject* parent) : QObject(parent), m_commands(program) {
    m_commands.onReading([this](InstrumentKind kind) { reading(kind); });
    connect(&m_server, &QTcpServer::newConnection, this, &ScpiServer::accept);
}

ScpiServer::~ScpiServer() {
    m_commands.onReading({});
    for (auto& [socket, client] : m_clients) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

bool ScpiServer::listen(const ScpiEndpoint& endpoint, QString* error) {
    if (!m_server.listen(endpoint.address, endpoint.port)) {
        *error = m_server.errorString();
        return false;
    }
    qCInfo(vantrelScpi, "listening on %s:%u", qPrintable(m_server.serverAddress().toString()),
           m_server.serverPort());
    return true;
}

void ScpiServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        const QString peer = socket->peerAddress().toString() + QLatin1Char(':') +
                             QString::number(socket->peerPort());
        if (m_clients.size() >= static_cast<std::size_t>(kConnections)) {
            qCWarning(vantrelScpi, "%s refused: %d connections already", qPrintable(peer),
                      kConnections);
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->state() == QAbstractSocket::UnconnectedState) {
                socket->deleteLater();
            }
            continue;
        }
        auto client = std::make_unique<Client>(m_commands);
        client->peer = peer;
        client->socket = socket;
        client->deadline.setSingleShot(true);
        connect(&client->deadline, &QTimer::timeout, this, [this, socket] {
            const auto it = m_clients.find(socket);
            if (it != m_clients.end()) {
                it->second->session.resume();
                serve(socket);
            }
        });
        // Qt holds no more than a line's worth for the client: the rest waits in the kernel,
        // and the client's sends block there.
        socket->setReadBufferSize(kLineBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket] { drop(socket, QStringLiteral("disconnected")); });
        connect(socket, &QTcpSocket::errorOccurred, this,
                [this, socket](QAbstractSocket::SocketError error) {
                    drop(socket, error == QAbstractSocket::RemoteHostClosedError
                                     ? QStringLiteral("the client closed the connection")
                                     : socket->errorString());
                });
        qCDebug(vantrelScpi, "%s connected", qPrintable(peer));
        m_clients.emplace(socket, std::move(client));
        serve(socket);  // what it sent with its connection
    }
}

void ScpiServer::serve(QTcpSocket* socket) {
    const auto it = m_clients.find(socket);
    if (it == m_clients.end() || it->second->dropped) {
        return;
    }
    Client& c = *it->second;
    // What a line that has just ended its wait answered (the deadline's call comes here).
    if (!flush(c)) {
        return;
    }
    for (int lines = 0;;) {
        if (c.session.waiting()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *c.session.deadline() - scpi::Session::Clock::now());
            c.deadline.start(static_cast<int>(std::max<long long>(left.count(), 0) + 1));
            return;
        }
        const qsizetype lf = c.input.indexOf('\n', c.start);
        if (lf >= 0) {
            if (c.discarding) {
                c.discarding = false;
                c.start = lf + 1;
                continue;
            }
            if (lines == kLinesPerTurn) {
                // The others' turn: this client goes on at the next turn of the loop.
                QTimer::singleShot(0, this, [this, socket] { serve(socket); });
                return;
            }
            ++lines;
            qsizetype end = lf;
            if (end > c.start && c.input[end - 1] == '\r') {
                --end;
            }
            c.session.run(std::string_view(c.input.constData() + c.start,
                                           static_cast<std::size_t>(end - c.start)));
            c.start = lf + 1;
            if (!flush(c)) {
                return;
            }
            continue;
        }
        c.input.remove(0, c.start);
        c.start = 0;
        if (c.input.size() > kLineBytes) {
            if (!c.discarding) {
                qCWarning(vantrelScpi, "%s sent a line longer than %lld bytes: dropped",
                          qPrintable(c.peer), static_cast<long long>(kLineBytes));
                c.session.queueError(scpi::error::InputBufferOverrun, "line too long");
            }
            c.discarding = true;
            c.input.clear();
        }
        const QByteArray more = socket->read(kLineBytes + 1 - c.input.size());
        if (more.isEmpty()) {
            return;
        }
        c.input += more;
    }
}

bool ScpiServer::flush(Client& c) {
    const std::string out = c.session.takeOutput();
    if (out.empty()) {
        return true;
    }
    QTcpSocket* socket = c.socket;
    socket->write(out.data(), static_cast<qint64>(out.size()));
    if (socket->bytesToWrite() > kOutputBytes) {
        drop(socket, QStringLiteral("it does not read its answers (%1 bytes waiting)")
                         .arg(socket->bytesToWrite()));
        return false;
    }
    return !c.dropped;
}

void ScpiServer::reading(InstrumentKind) {
    // Every client waiting for a reading goes on; a client waiting for the other kind sees no
    // change and waits on.
    std::vector<QTcpSocket*> waiting;
    for (auto& [socket, client] : m_clients) {
        if (client->session.waiting() && !client->dropped) {
            waiting.push_back(socket);
        }
    }
    for (QTcpSocket* socket : waiting) {
        const auto it = m_clients.find(socket);
        if (it == m_clients.end()) {
            continue;
        }
        it->second->session.resume();
        if (!it->second->session.waiting()) {
            it->second->deadline.stop();
            // Answer now; the client's next lines at the next turn of the loop, after the
            // reading's own work is done.
            if (flush(*it->second)) {
                QTimer::singleShot(0, this, [this, socket] { serve(socket); });
            }
        }
    }
}

void ScpiServer::drop(QTcpSocket* socket, const QString& reason) {
    const auto it = m_clients.find(socket);
    if (it == m_clients.end() || it->second->dropped) {
        return;
    }
    it->second->dropped = true;
    it->second->deadline.stop();
    qCDebug(vantrelScpi, "%s closed: %s", qPrintable(it->second->peer), qPrintable(reason));
    socket->disconnect(this);
    socket->abort();
    // Taken away once the signal that led here has returned.
    QTimer::singleShot(0, this, [this, socket] {
        m_clients.erase(socket);
        socket->deleteLater();
    });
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
