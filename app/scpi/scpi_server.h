// The SCPI server: a raw TCP socket server (one line per message, LF or CR LF) on the program's
// event loop. Each connection has a session of its own (scpi/scpi_session.h): its error queue and
// status, its lines run in order, its answers in the order of its queries. The commands act on
// the program through the window's controls and handlers (scpi/program_commands.h).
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
// A client that connects and says nothing costs its socket and nothing else.
//
// Everything runs on the thread that made the server, the program's.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <map>
#include <memory>
#include <optional>

#include "program/program.h"
#include "scpi/program_commands.h"

class QTcpSocket;

namespace vantrel::qt {

// Where the server listens: --scpi [ADDR:]PORT. ADDR defaults to 127.0.0.1; IPv6 addresses go
// in brackets ([::1]:5025). Port 0 takes a free port.
struct ScpiEndpoint {
    QHostAddress address{QHostAddress::LocalHost};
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

    // The program must outlive the server.
    explicit ScpiServer(Program& program, QObject* parent = nullptr);
    ~ScpiServer() override;

    // Starts listening; false with the reason in `error`.
    bool listen(const ScpiEndpoint& endpoint, QString* error);
    QHostAddress address() const { return m_server.serverAddress(); }
    quint16 port() const { return m_server.serverPort(); }

  private:
    struct Client;

    void accept();
    // Runs the client's complete lines until it waits, its turn ends or its input is used up.
    void serve(QTcpSocket* socket);
    // Sends what the session answered; false when that closed the connection.
    bool flush(Client& c);
    void reading(InstrumentKind kind);
    void drop(QTcpSocket* socket, const QString& reason);

    scpi::ProgramCommands m_commands;
    QTcpServer m_server;
    std::map<QTcpSocket*, std::unique_ptr<Client>> m_clients;
};

// Starts the server the options ask for, on the window's or the command line's program; prints
// where it listens to stderr ("vantrel: SCPI server on 127.0.0.1:5025"). Nothing when no
// endpoint is given; exits the process with code 1 and the reason when it cannot listen.
std::unique_ptr<ScpiServer> StartScpiServer(Program& program,
                                            const std::optional<ScpiEndpoint>& endpoint);

}  // namespace vantrel::qt
