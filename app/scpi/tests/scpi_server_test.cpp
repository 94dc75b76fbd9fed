// The SCPI server's sockets and bounds, from clients on this machine's loopback, on the program of
// fake controls and the simulated bench (no instrument plugged in: the answers need none). The
// PyVISA test (scpi_pyvisa_test.py) is the real client; this one holds the bounds to their exact
// edges and covers what it does not: the 33rd connection, answers larger than the kernel takes
// at once, a client that closes its sending side, IPv6, a busy port, the --scpi forms.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/scpi/scpi_server.h"
#include "controls/fake_controls.h"
#include "program/program.h"
#include "sim/sim_bench.h"

namespace vantrel::qt {
namespace {

using namespace std::chrono_literals;

// What the server logs under vantrel.scpi, kept for the checks.
QStringList& Logged() {
    static QStringList lines;
    return lines;
}

void KeepMessage(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (context.category != nullptr && std::strcmp(context.category, "vantrel.scpi") == 0) {
        Logged().append(text);
    }
}

bool WasLogged(const QString& part) {
    return std::any_of(Logged().begin(), Logged().end(),
                       [&part](const QString& line) { return line.contains(part); });
}

// Runs the program's event loop until `done` holds or `limit` has passed; whether it held.
bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// One client: a non-blocking socket connected to the server, its answers read as the loop runs.
class Client {
  public:
    Client(int family, quint16 port, int receiveBuffer = 0) {
        m_fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) {
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        sockaddr_storage to{};
        socklen_t size = 0;
        if (family == AF_INET6) {
            auto& a = reinterpret_cast<sockaddr_in6&>(to);
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            a.sin6_port = htons(port);
            size = sizeof a;
        } else {
            auto& a = reinterpret_cast<sockaddr_in&>(to);
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(port);
            size = sizeof a;
        }
        // Loopback connects at once, accepted or not (the backlog holds it).
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), size) == 0;
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return m_connected; }
    // The port this end was given (the server names its peers by address and port).
    quint16 localPort() const {
        sockaddr_storage mine{};
        socklen_t size = sizeof mine;
        if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&mine), &size) != 0) {
            return 0;
        }
        return ntohs(mine.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(mine).sin6_port
                                                : reinterpret_cast<sockaddr_in&>(mine).sin_port);
    }
    void close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    void shutdownSending() { ::shutdown(m_fd, SHUT_WR); }

    // Sends all of `bytes`, the loop running while the kernel has no room; false when the
    // connection failed meanwhile.
    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        return Until([&] {
                   const ssize_t n =
                       ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                   if (n > 0) {
                       sent += static_cast<std::size_t>(n);
                   } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                       m_failed = true;
                   }
                   return sent == bytes.size() || m_failed;
               }) &&
               !m_failed;
    }
    // Reads what has arrived, at most `most` bytes; notes the end of the stream or a reset.
    void take(std::size_t most = 1 << 20) {
        std::vector<char> buffer(most);
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
            if (n > 0) {
                m_received.append(buffer.data(), static_cast<std::size_t>(n));
                if (static_cast<std::size_t>(n) == buffer.size()) {
                    return;  // the caller reads the rest at its own pace
                }
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                m_ended = true;
            }
            return;
        }
    }
    // The next line of answers (without its LF), the loop running until it is there.
    std::optional<std::string> line(std::chrono::milliseconds limit = 5s) {
        if (!Until(
                [this] {
                    take();
                    return m_received.find('\n') != std::string::npos || m_ended;
                },
                limit)) {
            return std::nullopt;
        }
        const std::size_t lf = m_received.find('\n');
        if (lf == std::string::npos) {
            return std::nullopt;
        }
        std::string first = m_received.substr(0, lf);
        m_received.erase(0, lf + 1);
        return first;
    }
    std::optional<std::string> ask(const std::string& query) {
        if (!send(query + "\n")) {
            return std::nullopt;
        }
        return line();
    }
    // Whether the server closed the connection (the end of the stream or a reset) in time.
    bool closedByServer(std::chrono::milliseconds limit = 5s) {
        return Until(
            [this] {
                take();
                return m_ended;
            },
            limit);
    }
    // The same without reading anything: the server's reset or end of stream seen by poll(2).
    bool hungUpByServer(std::chrono::milliseconds limit = 5s) {
        return Until(
            [this] {
                pollfd p{m_fd, POLLRDHUP, 0};
                return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
            },
            limit);
    }
    std::string& received() { return m_received; }

    // The server's end of this connection, found among the process's descriptors (the server
    // runs in this process): the socket whose own address is this one's peer and whose peer is
    // this one. -1 when there is none.
    int serverSide() const {
        sockaddr_in mine{};
        sockaddr_in theirs{};
        socklen_t size = sizeof mine;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&mine), &size);
        size = sizeof theirs;
        ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&theirs), &size);
        for (int fd = 0; fd < 1024; ++fd) {
            sockaddr_in local{};
            sockaddr_in peer{};
            socklen_t l = sizeof local;
            socklen_t p = sizeof peer;
            if (fd != m_fd && ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &l) == 0 &&
                ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &p) == 0 &&
                local.sin_port == theirs.sin_port && peer.sin_port == mine.sin_port) {
                return fd;
            }
        }
        return -1;
    }

  private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_failed = false;
    bool m_ended = false;
    std::string m_received;
};

class ScpiServerTest : public ::testing::Test {
  protected:
    ScpiServerTest() : program(window.controls(), window.services(), bench) {
        program.FormCreate();
        Logged().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("vantrel.scpi=true"));
        m_previousHandler = qInstallMessageHandler(KeepMessage);
    }
    ~ScpiServerTest() override { qInstallMessageHandler(m_previousHandler); }

    // A server listening on a free port of 127.0.0.1 (or of the endpoint given).
    std::unique_ptr<ScpiServer> listening(const QString& endpoint = QStringLiteral("0")) {
        QString error;
        const std::optional<ScpiEndpoint> where = ParseScpiEndpoint(endpoint, &error);
        EXPECT_TRUE(where) << error.toStdString();
        auto server = std::make_unique<ScpiServer>(program);
        EXPECT_TRUE(server->listen(*where, &error)) << error.toStdString();
        return server;
    }

    int argc = 1;
    char name[16] = "scpi_server";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    sim::ManualClock clock{1000};
    sim::SimBench bench{clock, 3};
    FakeWindow window{'.'};
    Program program;

  private:
    QtMessageHandler m_previousHandler = nullptr;
};

const std::string kNoInstrument = "Vantrel,Vantrel bench,NONE,";

TEST_F(ScpiServerTest, AnswersAClientOnIPv4AndNamesItByItsAddress) {
    const auto server = listening();
    EXPECT_EQ(server->address().toString(), QStringLiteral("127.0.0.1"));
    ASSERT_NE(server->port(), 0);
    Client client(AF_INET, server->port());
    const std::optional<std::string> idn = client.ask("*IDN?");
    ASSERT_TRUE(idn);
    EXPECT_EQ(idn->rfind(kNoInstrument, 0), 0U) << *idn;
    // CR LF ends a line as LF does.
    EXPECT_EQ(client.ask("SYST:ERR?\r"), "0,\"No error\"");
    EXPECT_TRUE(WasLogged(QStringLiteral("listening on 127.0.0.1:%1").arg(server->port())));
    ASSERT_NE(client.localPort(), 0);
    const QString named = QStringLiteral("127.0.0.1:%1 connected").arg(client.localPort());
    EXPECT_TRUE(Until([&named] { return WasLogged(named); })) << qPrintable(named);
}

TEST_F(ScpiServerTest, ListensOnTheIPv6LoopbackInBrackets) {
    if (const int probe = ::socket(AF_INET6, SOCK_STREAM, 0); probe < 0) {
        GTEST_SKIP() << "no IPv6 here";
    } else {
        ::close(probe);
    }
    const auto server = listening(QStringLiteral("[::1]:0"));
    EXPECT_EQ(server->address().toString(), QStringLiteral("::1"));
    Client client(AF_INET6, server->port());
    const std::optional<std::string> idn = client.ask("*IDN?");
    ASSERT_TRUE(idn);
    EXPECT_EQ(idn->rfind(kNoInstrument, 0), 0U) << *idn;
    EXPECT_TRUE(WasLogged(QStringLiteral("::1:")));  // the peer, "::1:PORT connected"
    // IPv6 alone: the same port on IPv4 has no server.
    Client v4(AF_INET, server->port());
    EXPECT_FALSE(v4.connected() && v4.ask("*IDN?"));
}

TEST_F(ScpiServerTest, ABusyPortIsRefusedWithTheReason) {
    const auto first = listening();
    ScpiServer second(program);
    QString error;
    const std::optional<ScpiEndpoint> same =
        ParseScpiEndpoint(QStringLiteral("127.0.0.1:%1").arg(first->port()), &error);
    ASSERT_TRUE(same);
    EXPECT_FALSE(second.listen(*same, &error));
    EXPECT_EQ(error, QStringLiteral("The bound address is already in use"));
    // As the programs start it: the reason on stderr, exit status 1.
    EXPECT_EXIT(StartScpiServer(program, same), ::testing::ExitedWithCode(1),
                "vantrel: --scpi: cannot listen on 127\\.0\\.0\\.1:[0-9]+: The bound address is "
                "already in use");
}

TEST_F(ScpiServerTest, TheThirtyThirdConnectionIsClosedAtOnceAndALeavingOneMakesRoom) {
    const auto server = listening();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < ScpiServer::kConnections; ++i) {
        clients.push_back(std::make_unique<Client>(AF_INET, server->port()));
        ASSERT_TRUE(clients.back()->ask("*OPC?")) << "client " << i;
    }
    Client extra(AF_INET, server->port());
    EXPECT_TRUE(extra.closedByServer(2s));
    EXPECT_TRUE(WasLogged(QStringLiteral("refused: 32 connections already")));
    for (const auto& c : clients) {
        EXPECT_EQ(c->ask("*OPC?"), "1");  // the others are served on
    }
    clients.front()->close();
    EXPECT_TRUE(
        Until([] { return WasLogged(QStringLiteral("the client closed the connection")); }));
    Client next(AF_INET, server->port());
    EXPECT_EQ(next.ask("*OPC?"), "1");
}

// Every connection taken by clients that went silent (left open and forgotten, or held to keep
// others out): a new client takes the place of the one silent longest.
TEST_F(ScpiServerTest, WithEveryConnectionTakenTheLongestSilentOneGivesWay) {
    const auto server = listening();
    server->setIdleForItsPlace(1s);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < ScpiServer::kConnections; ++i) {
        clients.push_back(std::make_unique<Client>(AF_INET, server->port()));
        ASSERT_TRUE(clients.back()->ask("*OPC?")) << "client " << i;
    }
    for (const auto& c : clients) {
        ASSERT_EQ(c->ask("*OPC?"), "1");  // every one spoke just now
    }
    // None silent long enough: refused.
    Client early(AF_INET, server->port());
    EXPECT_TRUE(early.closedByServer(2s));
    std::this_thread::sleep_for(1200ms);
    for (std::size_t i = 1; i < clients.size(); ++i) {
        ASSERT_EQ(clients[i]->ask("*OPC?"), "1");  // all but the first spoke again
    }
    Client late(AF_INET, server->port());
    EXPECT_EQ(late.ask("*OPC?"), "1");
    EXPECT_TRUE(clients.front()->closedByServer(2s));
    EXPECT_TRUE(WasLogged(QStringLiteral("its place goes to 127.0.0.1:%1").arg(late.localPort())));
    for (std::size_t i = 1; i < clients.size(); ++i) {
        EXPECT_EQ(clients[i]->ask("*OPC?"), "1") << "client " << i;
    }
}

TEST_F(ScpiServerTest, ALineLongerThanTheBoundIsDroppedWithMinus363AndTheNextIsServed) {
    const auto server = listening();
    struct Case {
        std::size_t bytes;
        bool overrun;
    };
    const auto bound = static_cast<std::size_t>(ScpiServer::kLineBytes);
    for (const Case& c : {Case{bound, false}, Case{bound + 1, true}, Case{3 * bound, true}}) {
        Client client(AF_INET, server->port());
        // The LF after the server has taken the rest: the line at the bound, held whole.
        ASSERT_TRUE(client.send(std::string(c.bytes, 'X')));
        Until([] { return false; }, 100ms);
        ASSERT_TRUE(client.send("\n"));
        const std::optional<std::string> error = client.ask("SYST:ERR?");
        ASSERT_TRUE(error) << c.bytes;
        EXPECT_EQ(error->rfind("-363,", 0) == 0, c.overrun) << c.bytes << ": " << *error;
        // The line after it is whole and served.
        const std::optional<std::string> idn = client.ask("*IDN?");
        ASSERT_TRUE(idn) << c.bytes;
        EXPECT_EQ(idn->rfind(kNoInstrument, 0), 0U) << *idn;
    }
    EXPECT_TRUE(WasLogged(QStringLiteral("sent a line longer than 65536 bytes: dropped")));
}

// Answers larger than the kernel takes at once (the server's send buffer made small, the
// client's receive buffer too) to a client that reads them slowly: what the kernel refused is
// kept and sent as it makes room, every byte in order, and the connection goes on.
TEST_F(ScpiServerTest, WhatTheKernelCannotTakeAtOnceIsSentLaterInOrder) {
    const auto server = listening();
    Client client(AF_INET, server->port(), 4096);
    const std::string idn = client.ask("*IDN?").value_or("");
    ASSERT_FALSE(idn.empty());
    const int small = 4096;
    const int serverSide = client.serverSide();
    ASSERT_GE(serverSide, 0);
    ASSERT_EQ(::setsockopt(serverSide, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    const int queries = 10000;  // a line of 60000 bytes, an answer of some 330 KB
    std::string line = "*IDN?";
    std::string expected = idn;
    for (int i = 1; i < queries; ++i) {
        line += ";*IDN?";
        expected += ";" + idn;
    }
    expected += "\n";
    ASSERT_LT(line.size(), static_cast<std::size_t>(ScpiServer::kLineBytes));
    ASSERT_LT(expected.size(), static_cast<std::size_t>(ScpiServer::kOutputBytes));
    ASSERT_TRUE(client.send(line + "\n"));
    Until(
        [&] {
            client.take(4096);
            return client.received().size() >= expected.size();
        },
        20s);
    EXPECT_EQ(client.received().size(), expected.size());
    EXPECT_TRUE(client.received() == expected);
    client.received().clear();
    EXPECT_EQ(client.ask("*OPC?"), "1");
}

TEST_F(ScpiServerTest, AClientThatDoesNotReadIsClosedPastTheOutputBound) {
    const auto server = listening();
    Client reader(AF_INET, server->port());
    Client hog(AF_INET, server->port(), 4096);
    std::string line = "*IDN?";
    for (int i = 1; i < 1000; ++i) {
        line += ";*IDN?";
    }
    line += "\n";
    // About 33 KB of answers a line, 13 MB in all: more than the kernel holds for a client
    // (some 3 MB here) and the bound together. Never read; sends fail once it is closed.
    for (int i = 0; i < 400 && hog.send(line); ++i) {
    }
    EXPECT_TRUE(hog.hungUpByServer());
    ASSERT_TRUE(Until([] { return WasLogged(QStringLiteral("does not read its answers")); }));
    for (const QString& logged : Logged()) {
        if (logged.contains(QStringLiteral("does not read its answers"))) {
            const qsizetype open = logged.lastIndexOf(QLatin1Char('('));
            const long long waiting =
                logged.mid(open + 1).split(QLatin1Char(' ')).front().toLongLong();
            EXPECT_GT(waiting, ScpiServer::kOutputBytes) << logged.toStdString();
        }
    }
    const std::optional<std::string> idn = reader.ask("*IDN?");
    ASSERT_TRUE(idn);
    EXPECT_EQ(idn->rfind(kNoInstrument, 0), 0U);
}

// A client that sends its lines and closes its side (`nc -N`, a shell's here-document) gets the
// answers to every one of them, then the end of the stream.
TEST_F(ScpiServerTest, AClientThatClosesItsSendingSideGetsEveryAnswerFirst) {
    const auto server = listening();
    Client client(AF_INET, server->port());
    ASSERT_TRUE(client.send("*OPC?\nNOPE\nSYST:ERR?\n*OPC?"));  // the last line has no LF
    client.shutdownSending();
    EXPECT_EQ(client.line(), "1");
    const std::optional<std::string> error = client.line();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("-113,", 0), 0U) << *error;
    EXPECT_TRUE(client.closedByServer());
    EXPECT_TRUE(client.received().empty());
}

struct EndpointCase {
    const char* text;
    const char* address;  // nullptr: refused
    quint16 port;
    const char* error;
};

TEST(ParseScpiEndpoint, TakesAPortAndAnOptionalAddressIPv6InBrackets) {
    const EndpointCase cases[] = {
        {"5025", "127.0.0.1", 5025, ""},
        {"0", "127.0.0.1", 0, ""},
        {"0.0.0.0:5025", "0.0.0.0", 5025, ""},
        {"127.0.0.2:80", "127.0.0.2", 80, ""},
        {"[::1]:5025", "::1", 5025, ""},
        {"[::]:0", "::", 0, ""},
        {"::1:5025", "::1", 5025, ""},
        {"[fe80::1%1]:5025", "fe80::1%1", 5025, ""},
        {"127.1:65535", "127.0.0.1", 65535, ""},
        {" 127.0.0.1 : 5025 ", "127.0.0.1", 5025, ""},
        {"0x7f.1:5025", "127.0.0.1", 5025, ""},
        {"localhost:5025", nullptr, 0, "--scpi: not an IP address: localhost"},
        {"[]:5025", nullptr, 0, "--scpi: not an IP address: "},
        {"1.2.3.4.5:80", nullptr, 0, "--scpi: not an IP address: 1.2.3.4.5"},
        {"[::1]", nullptr, 0, "--scpi: not an IP address: [:"},
        {"65536", nullptr, 0, "--scpi: not a port number: 65536"},
        {"-1", nullptr, 0, "--scpi: not a port number: -1"},
        {"127.0.0.1:", nullptr, 0, "--scpi: not a port number: "},
        {"50x", nullptr, 0, "--scpi: not a port number: 50x"},
        {"", nullptr, 0, "--scpi: not a port number: "},
    };
    for (const EndpointCase& c : cases) {
        QString error;
        const std::optional<ScpiEndpoint> e = ParseScpiEndpoint(QString::fromUtf8(c.text), &error);
        if (c.address == nullptr) {
            EXPECT_FALSE(e) << c.text;
            EXPECT_EQ(error.toStdString(), c.error) << c.text;
            continue;
        }
        ASSERT_TRUE(e) << c.text << ": " << error.toStdString();
        EXPECT_EQ(e->address.toString().toStdString(), c.address) << c.text;
        EXPECT_EQ(e->port, c.port) << c.text;
    }
}

}  // namespace
}  // namespace vantrel::qt
