// The SCPI server: a raw TCP socket server (one line per message, LF or CR LF) on the program's
// event loop, on the system's sockets (non-blocking, watched with QSocketNotifier: Qt Core alone,
// so that no program loads a network library at start for a server it may never run). Each
// connection has a session of its own (scpi/scpi_session.h): its error queue and status, its
// lines run in order, its answers in the order of its queries. The commands act on the program
// through the window's controls and handlers (scpi/program_commands.h).
//
// Bounds, each logged under the "vantrel.scpi" category with the peer's address:
// - a line longer than kLineBytes without LF is dropped up to its LF, and -363 "Input buffer
//   overrun" is queued; no more than that is ever held for a client;
// - a client that does not read its answers: past kOutputBytes waiting to be sent, the
//   connection is closed;
// - at most kConnections clients at once; the next is closed as it connects;
// - a measurement query waits at most its bounded wait; meanwhile the client's next lines stay
//   in the socket, and no other client, recording or window waits for it;
// - a client takes at most kLinesPerTurn lines per turn of the event loop.
// A client that connects and says nothing costs its socket and nothing else. What the kernel
// does not take of an answer at once waits for the socket to become writable; a client that
// resets its connection or has gone (ECONNRESET, EPIPE: never a signal) is closed. A client that
// closes its sending side has every line it sent run, and the answers sent, before it is closed.
//
// Everything runs on the thread that made the server, the program's.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/scpi/ip_address.h"
#include "program/program.h"
#include "scpi/program_commands.h"

namespace vantrel::qt {

// Where the server listens: --scpi [ADDR:]PORT. ADDR defaults to 127.0.0.1; IPv6 addresses go
// in brackets ([::1]:5025). Port 0 takes a free port.
struct ScpiEndpoint {
    IpAddress address;
    quint16 port = 0;
};
// The endpoint a --scpi value names, or nothing with `error` set.
std::optional<ScpiEndpoint> ParseScpiEndpoint(const QString& text, QString* error);

class ScpiServer : public QObject {
    Q_OBJECT

  public:
    static constexpr qsizetype kLineBytes = qsizetype{64} * 1024;
    static constexpr qint64 kOutputBytes = qint64{1024} * 1024;
    static constexpr int kConnections = 32;
    static constexpr int kLinesPerTurn = 64;
    // Pending connections the kernel keeps before they are accepted.
    static constexpr int kBacklog = 50;
    // With every connection taken, a new client takes the place of the one that has sent and
    // received nothing for longest, if that is at least this long (connections left open and
    // forgotten, or held silent, do not keep every script out); else it is refused.
    static constexpr std::chrono::milliseconds kIdleForItsPlace{30'000};

    // The program must outlive the server.
    explicit ScpiServer(Program& program, QObject* parent = nullptr);
    ~ScpiServer() override;

    // Starts listening (SO_REUSEADDR; an IPv6 address takes IPv6 alone); false with the reason
    // in `error`.
    bool listen(const ScpiEndpoint& endpoint, QString* error);
    // Where it listens (the port chosen for port 0).
    IpAddress address() const { return m_address; }
    quint16 port() const { return m_port; }
    // kIdleForItsPlace for this server (tests).
    void setIdleForItsPlace(std::chrono::milliseconds idle) { m_idleForItsPlace = idle; }

  private:
    struct Client;
    using ClientId = std::uint64_t;

    void accept();
    // The client of this id while it is connected; null once it is dropped or gone.
    Client* live(ClientId id);
    // Runs the client's complete lines until it waits, its turn ends or its input is used up.
    void serve(ClientId id);
    // Takes what the session answered into the client's output; false when that closed the
    // connection (past kOutputBytes waiting).
    bool flush(Client& c);
    // Hands the client's output to the kernel as far as it takes it; false when that closed
    // the connection.
    bool send(Client& c);
    // The client's next lines at the next turn of the loop.
    void serveLater(Client& c);
    void reading(InstrumentKind kind);
    // Closes the connection at once (what the kernel holds of it unsent is discarded); the
    // client is taken away at the next turn of the loop, once the calls that led here return.
    void drop(Client& c, const QString& reason);

    scpi::ProgramCommands m_commands;
    std::chrono::milliseconds m_idleForItsPlace = kIdleForItsPlace;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_accepting;
    QTimer m_acceptRetry;  // out of descriptors: accepting again a little later
    IpAddress m_address;
    quint16 m_port = 0;
    ClientId m_nextId = 0;
    std::map<ClientId, std::unique_ptr<Client>> m_clients;
    std::vector<char> m_received;  // what one recv(2) takes, before it joins a client's input
};

// Starts the server the options ask for, on the window's or the command line's program; prints
// where it listens to stderr ("vantrel: SCPI server on 127.0.0.1:5025"). Nothing when no
// endpoint is given; exits the process with code 1 and the reason when it cannot listen.
std::unique_ptr<ScpiServer> StartScpiServer(Program& program,
                                            const std::optional<ScpiEndpoint>& endpoint);

}  // namespace vantrel::qt
