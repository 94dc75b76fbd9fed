// The server over a real loopback socket, as a client tool or a hostile peer meets it: the
// device list, an import and the URB stage after it, and every malformed request answered or
// closed while the server goes on serving the others.
#include "usbip/usbip_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/command_frame.h"
#include "usbip/offered_bench.h"

namespace vantrel::usbip {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Far shorter than kWaitMs, so a silent client sees the server close the connection before its own
// read gives up.
constexpr std::chrono::milliseconds kRequestTimeout{300};
constexpr int kWaitMs = 5000;  // the bound of every read and wait of these tests

// One client connection to the server, every read bounded by kWaitMs.
class Client {
  public:
    // A failed connect doesn't throw; it leaves connected() false, and the reads and sends that
    // follow fail. The receive time-out is set before anything is read, so a server that doesn't
    // answer fails a test instead of hanging it.
    explicit Client(std::uint16_t port) : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        timeval timeout{kWaitMs / 1000, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(m_fd); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return m_connected; }
    // A template because requests come both as vectors and as the std::array of
    // EncodeImportRequest(). A partial send counts as a failure.
    template <typename Buffer>
    bool send(const Buffer& bytes) {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Closes only the sending side: the server reads the end of the stream, while its reply can
    // still be received.
    void closeWrite() { shutdown(m_fd, SHUT_WR); }

    // Exactly `size` bytes; empty when the server closed the connection first or took too long.
    std::optional<Bytes> read(std::size_t size) {
        Bytes bytes(size);
        std::size_t got = 0;
        // TCP keeps no message boundaries, so one recv() may return only a part of what was asked.
        while (got < size) {
            const ssize_t n = recv(m_fd, bytes.data() + got, size - got, 0);
            if (n <= 0) {
                return std::nullopt;
            }
            got += static_cast<std::size_t>(n);
        }
        return bytes;
    }
    // Everything until the server closes the connection; empty when it did not within kWaitMs.
    std::optional<Bytes> readToEnd() {
        Bytes bytes;
        std::uint8_t buffer[4096];
        for (;;) {
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n == 0) {
                // A connection closed without a byte gives an empty vector, not nullopt; the tests
                // rely on the difference to tell "closed without an answer" from "still open".
                return bytes;
            }
            if (n < 0) {
                return std::nullopt;  // the time-out: still open
            }
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    }

  private:
    int m_fd;
    bool m_connected = false;
};

// The header of a request: version and code big-endian, then four zero bytes of status.
// Header(0x0111, 0x8009) gives 01 11 80 09 00 00 00 00.
Bytes Header(std::uint16_t version, std::uint16_t code) {
    return {static_cast<std::uint8_t>(version >> 8),
            static_cast<std::uint8_t>(version),
            static_cast<std::uint8_t>(code >> 8),
            static_cast<std::uint8_t>(code),
            0,
            0,
            0,
            0};
}

// Overwrites four bytes in place, high byte first (shifts of 24, 16, 8 and 0). The buffer must
// already reach to at + 4.
void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

// CMD_SUBMIT on endpoint 0 with its setup packet (and the OUT data stage, if any).
Bytes ControlSubmit(std::uint32_t seqnum, const SetupPacket& s, const Bytes& out = {}) {
    // The top bit of bmRequestType gives the direction of the data stage, and the URB header has
    // to agree with it.
    const bool in = (s.bmRequestType & 0x80) != 0;
    Bytes b(kUrbHeaderSize, 0);
    PutBe32(b, 0, kCmdSubmit);
    PutBe32(b, 4, seqnum);
    PutBe32(b, 12, in ? kDirIn : kDirOut);
    // For IN this is the room the client offers; for OUT it is the number of bytes that follow the
    // header. Offset 16, the endpoint, keeps its 0.
    PutBe32(b, 24, in ? s.wLength : static_cast<std::uint32_t>(out.size()));
    // The setup packet keeps USB's little-endian order inside a header that is otherwise
    // big-endian: wIndex 0x0409 goes out as 09 04.
    const std::uint8_t setup[8] = {s.bmRequestType,
                                   s.bRequest,
                                   static_cast<std::uint8_t>(s.wValue),
                                   static_cast<std::uint8_t>(s.wValue >> 8),
                                   static_cast<std::uint8_t>(s.wIndex),
                                   static_cast<std::uint8_t>(s.wIndex >> 8),
                                   static_cast<std::uint8_t>(s.wLength),
                                   static_cast<std::uint8_t>(s.wLength >> 8)};
    std::memcpy(b.data() + 40, setup, sizeof setup);
    b.insert(b.end(), out.begin(), out.end());
    return b;
}

struct Reply {
    std::uint32_t seqnum = 0;
    std::int32_t status = 0;
    Bytes data;
};

// One RET_SUBMIT: its IN data follows the header, actual_length bytes.
std::optional<Reply> ReadReply(Client& c, bool in) {
    const std::optional<Bytes> header = c.read(kUrbHeaderSize);
    if (!header || ReadBe32(header->data()) != kRetSubmit) {
        return std::nullopt;
    }
    // The status is signed on the wire: 0 for success, a negative errno value for a failure.
    Reply r{
        ReadBe32(header->data() + 4), static_cast<std::int32_t>(ReadBe32(header->data() + 20)), {}};
    // The reply alone doesn't tell the direction, so the caller passes it. An OUT reply may name a
    // length too, but no data follows it, and trying to read some would block until the time-out.
    const std::uint32_t length = in ? ReadBe32(header->data() + 24) : 0;
    if (length > 0) {
        const std::optional<Bytes> data = c.read(length);
        if (!data) {
            return std::nullopt;
        }
        r.data = *data;
    }
    return r;
}

class UsbipServerTest : public testing::Test {
  protected:
    // The members are built in the order of their declaration: the bench, then the server that
    // takes its devices, and last the thread that calls run(). The log callback can therefore be
    // called before the thread exists.
    UsbipServerTest()
        : m_bench({{InstrumentKind::Logger, "L-17"},
                   {InstrumentKind::Generator, "G-17"},
                   {InstrumentKind::FreqMeter, "F-17"}}),
          m_server(m_bench.devices(), Options(), [this](const std::string& line) { log(line); }),
          m_thread([this] { m_server.run(); }) {}
    ~UsbipServerTest() override {
        // run() goes on until it is told to stop, so joining first would never return.
        m_server.requestStop();
        m_thread.join();
    }

    static ServerOptions Options() {
        ServerOptions o;
        // The system picks a free port, and the tests ask the server for it with port(). Runs side
        // by side don't collide.
        o.port = 0;
        o.requestTimeout = kRequestTimeout;
        return o;
    }

    void log(const std::string& line) {
        // The lock is needed because lines come from the server's side while the test's thread
        // reads or clears the log.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(line);
        m_logged.notify_all();
    }
    // Waits for `count` log lines that contain `text`.
    bool logged(const std::string& text, std::size_t count = 1) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is checked before the first wait, so lines logged before this call count
        // as well. A test that expects the same text twice must call clearLog() in between or ask
        // for a higher count.
        return m_logged.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] {
            return static_cast<std::size_t>(
                       std::count_if(m_log.begin(), m_log.end(), [&](const std::string& line) {
                           return line.find(text) != std::string::npos;
                       })) >= count;
        });
    }

    void clearLog() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_log.clear();
    }

    std::optional<std::vector<DevlistEntry>> list() {
        // Each call opens a connection of its own, so it also shows that the server still takes
        // new ones. Reading to the end works because the server closes after the device list.
        // nullopt stands for a failed send, a time-out or a reply that can't be decoded.
        Client c(m_server.port());
        if (!c.send(Header(kVersion, kOpReqDevlist))) {
            return std::nullopt;
        }
        const std::optional<Bytes> reply = c.readToEnd();
        return reply ? DecodeDevlistReply(reply->data(), reply->size()) : std::nullopt;
    }

    // Sends OP_REQ_IMPORT of `busId`; the record when it was accepted.
    static std::optional<DeviceRecord> Import(Client& c, const std::string& busId) {
        if (!c.send(EncodeImportRequest(busId))) {
            return std::nullopt;
        }
        const std::optional<Bytes> header = c.read(kOpHeaderSize);
        // A refused import is answered with the header alone, so the record is read only after
        // kOpOk; waiting for it otherwise would fail at the closed connection.
        if (!header || DecodeOpHeader(header->data()).status != kOpOk) {
            return std::nullopt;
        }
        const std::optional<Bytes> record = c.read(kDeviceRecordSize);
        if (!record) {
            return std::nullopt;
        }
        // DecodeImportReply() takes the reply as one buffer, so the two parts are joined again.
        Bytes whole = *header;
        whole.insert(whole.end(), record->begin(), record->end());
        return DecodeImportReply(whole.data(), whole.size());
    }

    // A feature report through an imported connection: SET_REPORT with `frame` (checksum set),
    // then GET_REPORT; the answer's 8 bytes.
    static std::optional<Bytes> Exchange(Client& c, CommandFrame frame, std::uint32_t seqnum) {
        // Done before the bytes are copied, so that the checksum goes out with them.
        SetFrameChecksum(frame);
        const Bytes out(frame.begin(), frame.end());
        // This uses up two sequence numbers, seqnum and seqnum + 1; a caller that goes on with the
        // same connection has to skip both.
        if (!c.send(ControlSubmit(seqnum, {0x21, 0x09, 0x0300, 0, 8}, out))) {
            return std::nullopt;
        }
        const std::optional<Reply> set = ReadReply(c, false);
        // The set is confirmed before the get is sent, so the answer read belongs to this frame.
        if (!set || set->status != 0 ||
            !c.send(ControlSubmit(seqnum + 1, {0xA1, 0x01, 0x0300, 0, 8}))) {
            return std::nullopt;
        }
        const std::optional<Reply> get = ReadReply(c, true);
        if (!get || get->status != 0) {
            return std::nullopt;
        }
        return get->data;
    }

    // The log first: the server logs from its constructor on.
    std::mutex m_mutex;
    std::condition_variable m_logged;
    std::vector<std::string> m_log;
    // Declared before the server, which holds pointers into it: the bench is built first and
    // destroyed after the server.
    OfferedBench m_bench;
    UsbipServer m_server;
    std::thread m_thread;
};

TEST_F(UsbipServerTest, ListsEveryOfferedInstrumentWithItsIdsAndClasses) {
    const auto devices = list();
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 3u);
    const char* const busIds[] = {"1-1", "1-2", "1-3"};
    for (std::size_t i = 0; i < 3; ++i) {
        const DevlistEntry& d = (*devices)[i];
        EXPECT_EQ(d.device.busId, busIds[i]);
        EXPECT_EQ(d.device.idVendor, 0x20A0);
        EXPECT_EQ(d.device.idProduct, 0x4173);
        EXPECT_EQ(d.device.speed, 2u) << "full speed";
        EXPECT_EQ(d.device.bDeviceClass, 0) << "class defined by the interface";
        EXPECT_EQ(d.interfaces, (std::vector<InterfaceRecord>{{3, 0, 0}})) << "one HID interface";
    }
    EXPECT_TRUE(logged("listed 3 devices"));
}

TEST_F(UsbipServerTest, AnImportCarriesTheUrbStageUntilTheClientCloses) {
    {
        // The inner block ends the client's life, and its destructor closes the socket; that close
        // is what sets off the detach checked below.
        Client c(m_server.port());
        const std::optional<DeviceRecord> record = Import(c, "1-1");
        ASSERT_TRUE(record);
        // The list is fetched over a second connection while the first holds the import, so an
        // attached instrument is still listed, with an unchanged record.
        EXPECT_EQ(*record, (*list())[0].device) << "the record the list showed";
        EXPECT_TRUE(m_bench.bench().plugged(InstrumentKind::Logger)) << "imported: plugged in";

        // The serial number string as the kernel reads it, then a measurement of the logger.
        ASSERT_TRUE(c.send(ControlSubmit(7, {0x80, 0x06, 0x0303, 0x0409, 255})));
        const std::optional<Reply> serial = ReadReply(c, true);
        ASSERT_TRUE(serial);
        EXPECT_EQ(serial->seqnum, 7u);
        // "L-17" is the serial given in the fixture: 2 + 2 * 4 = 10 bytes.
        EXPECT_EQ(serial->data, (Bytes{10, 3, 'L', 0, '-', 0, '1', 0, '7', 0}));
        // The second byte, 5, is a sequence number that the answer has to repeat; the 8 at the end
        // numbers the URB and has nothing to do with it.
        const std::optional<Bytes> answer = Exchange(c, {command::Measure, 5, 0, 0, 0, 0, 0, 0}, 8);
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)[0], command::Measure);
        EXPECT_EQ((*answer)[1], 5) << "the measurement answers this command";
    }
    // The detach happens on the server's side some time after the close, so the log line is
    // awaited first. Checking plugged() straight away would be a race.
    EXPECT_TRUE(logged("1-1 detached"));
    EXPECT_FALSE(m_bench.bench().plugged(InstrumentKind::Logger)) << "detached: unplugged";
    Client again(m_server.port());
    EXPECT_TRUE(Import(again, "1-1")) << "a detached instrument can be imported again";
}

// The demo bench's wiring over two connections: the generator's output 1 is the meter's input.
TEST_F(UsbipServerTest, TheGeneratorsOutputOneFeedsTheMeter) {
    // Both connections stay open through the test, since closing the generator's would unplug it
    // and take the meter's signal away.
    Client generator(m_server.port());
    Client meter(m_server.port());
    ASSERT_TRUE(Import(generator, "1-2"));
    ASSERT_TRUE(Import(meter, "1-3"));
    // Channel 1 from the generator: prescaler code 1 (N = 1), divider 249: 33 000 Hz.
    ASSERT_TRUE(Exchange(generator, {command::Control, 1, 0, 0x42, 1, 249, 0, 0}, 10));
    const std::optional<Bytes> answer =
        Exchange(meter, {command::Measure, 2, 0, 0, 0, 0, 0, 0}, 20);
    ASSERT_TRUE(answer);
    // The count is in bytes 3 to 6, low byte first: 33 000 is 0x80E8 and arrives as E8 80 00 00.
    const auto count = static_cast<std::int32_t>((*answer)[3] | (*answer)[4] << 8 |
                                                 (*answer)[5] << 16 | (*answer)[6] << 24);
    EXPECT_NEAR(count, 33000, 1) << "the count, within the jitter of one";
}

// Malformed or refused requests: each answered as the table says, logged, and the server goes
// on serving others.
TEST_F(UsbipServerTest, AMalformedRequestIsAnsweredOrClosedAndLoggedWhileOthersAreServed) {
    const std::array<std::uint8_t, kOpReqImportSize> empty = EncodeImportRequest("");
    Bytes unterminated(empty.begin(), empty.end());
    // The first 8 bytes, the header, stay valid, so the request is taken as an import. The bus id
    // fills its whole field without a terminator, and the log shows each newline as a '?'.
    std::fill(unterminated.begin() + 8, unterminated.end(), '\n');  // 32 bytes, no zero
    Bytes devlistV106 = Header(0x0106, kOpReqDevlist);
    struct Case {
        const char* what;
        Bytes sent;
        bool closeWrite;  // the peer closes its side after sending
        Bytes reply;      // what the server answers before it closes the connection
        const char* log;
    };
    const auto busyOrNot = [](std::uint32_t status) {
        const std::vector<std::uint8_t> header = EncodeImportReply(status, {});
        return Bytes(header.begin(), header.end());
    };
    const std::array<std::uint8_t, kOpReqImportSize> import19 = EncodeImportRequest("1-9");
    // closeWrite decides what the server meets after the bytes sent: the end of the stream, or a
    // peer that stays connected. The silent peer sends nothing and stays, so only the request
    // time-out of 300 ms can end it. The request cut at 18 bytes has a whole header of 8 and is
    // short of the 40 that an import takes.
    const Case cases[] = {
        {"short header", {0x01, 0x11, 0x80}, true, {}, "after 3 of 8 bytes"},
        {"nothing at all", {}, true, {}, "closed the connection without a request"},
        {"unknown code", Header(kVersion, 0x8009), false, {}, "unknown request code 0x8009"},
        {"another version", devlistV106, false, {}, "protocol version 0x0106, not 0x0111"},
        {"bus id not offered", Bytes(import19.begin(), import19.end()), false,
         busyOrNot(kOpNoDevice), "import of 1-9: no such device"},
        {"bus id of control characters", unterminated, false, busyOrNot(kOpNoDevice),
         "import of ????????????????????????????????: no such device"},
        {"closed mid-request",
         Bytes(import19.begin(), import19.begin() + 18),
         true,
         {},
         "after 18 of 40 bytes"},
        {"silent peer", {}, false, {}, "no whole request within 300 ms"},
    };
    for (const Case& c : cases) {
        Client peer(m_server.port());
        ASSERT_TRUE(peer.connected()) << c.what;
        if (!c.sent.empty()) {
            ASSERT_TRUE(peer.send(c.sent)) << c.what;
        }
        if (c.closeWrite) {
            peer.closeWrite();
        }
        // An empty reply in the table still demands a closed connection: readToEnd() gives an
        // empty vector then, but nullopt on a time-out, and the two don't compare equal.
        EXPECT_EQ(peer.readToEnd(), c.reply) << c.what << ": the reply, then closed";
        EXPECT_TRUE(logged(c.log)) << c.what;
        // Asked after each row, so a request that harms the server is caught at its own row.
        const auto devices = list();
        EXPECT_TRUE(devices && devices->size() == 3) << c.what << ": others are still served";
    }
}

TEST_F(UsbipServerTest, ASecondImportOfAnAttachedInstrumentIsRefusedAsBusy) {
    Client first(m_server.port());
    ASSERT_TRUE(Import(first, "1-2"));
    {
        // The second client gets its reply and is closed, while `first` keeps its connection; the
        // descriptor read below shows that the refusal left that import alone.
        Client second(m_server.port());
        ASSERT_TRUE(second.send(EncodeImportRequest("1-2")));
        const std::vector<std::uint8_t> busy = EncodeImportReply(kOpDeviceBusy, {});
        EXPECT_EQ(second.readToEnd(), Bytes(busy.begin(), busy.end()));
        EXPECT_TRUE(logged("import of 1-2: attached already"));
    }
    ASSERT_TRUE(first.send(ControlSubmit(3, {0x80, 0x06, 0x0100, 0, 18})));
    const std::optional<Reply> descriptor = ReadReply(first, true);
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->data.size(), 18u) << "the first import is still served";
}

// After the import the peer may still misbehave: the connection ends, the instrument is free
// again, and nothing is allocated by the size the peer names.
TEST_F(UsbipServerTest, AnUrbStreamThatCannotBeFollowedEndsTheConnection) {
    Bytes huge = ControlSubmit(1, {0x21, 0x09, 0x0300, 0, 8});
    // The header of a SET_REPORT whose length field now reads 268435456, with no data behind it.
    // The server has to refuse on the number alone, since the bytes never come.
    PutBe32(huge, 24, 0x10000000);  // an OUT data stage of 256 MiB
    Bytes unknown(kUrbHeaderSize, 0);
    PutBe32(unknown, 0, 9);
    // Interrupt IN submits, each held until unlinked: one more than the connection keeps.
    Bytes held;
    // The <= makes one submit more than kMaxPending: with a bound of 64, n runs from 0 to 64 and
    // the 65th goes over. Their sequence numbers, 100 to 164, are all different.
    for (std::uint32_t n = 0; n <= UrbConnection::kMaxPending; ++n) {
        Bytes submit(kUrbHeaderSize, 0);
        PutBe32(submit, 0, kCmdSubmit);
        PutBe32(submit, 4, 100 + n);
        PutBe32(submit, 12, kDirIn);
        PutBe32(submit, 16, 1);  // endpoint 1
        PutBe32(submit, 24, 8);
        held.insert(held.end(), submit.begin(), submit.end());
    }
    struct Case {
        const char* what;
        Bytes sent;
        const char* log;
    };
    const Case cases[] = {
        {"OUT stage above the bound", huge, "1-1 error: OUT transfer of 268435456 bytes"},
        {"unknown command", unknown, "1-1 error: unknown command 9"},
        {"65 URBs held", held, "1-1 error: more than 64 transfers pending"},
    };
    for (const Case& c : cases) {
        Client peer(m_server.port());
        ASSERT_TRUE(Import(peer, "1-1")) << c.what;
        ASSERT_TRUE(peer.send(c.sent)) << c.what;
        // The held submits aren't answered either: the client sees the close and no RET_SUBMIT.
        EXPECT_EQ(peer.readToEnd(), Bytes{}) << c.what << ": closed without an answer";
        EXPECT_TRUE(logged(c.log)) << c.what;
        // The next row imports 1-1 again and would be refused as busy if this connection had not
        // been detached yet.
        EXPECT_TRUE(logged("1-1 detached")) << c.what;
        // Without this, the "1-1 detached" line of this row would satisfy the wait of the next one
        // too early.
        clearLog();
    }
}

TEST_F(UsbipServerTest, PeersWaitingForTheirRequestAreBoundedAndHoldUpNoOne) {
    std::vector<std::unique_ptr<Client>> idle;
    // These clients connect and send nothing, which fills the places for peers whose request is
    // still awaited.
    for (std::size_t i = 0; i < UsbipServer::kMaxWaiting; ++i) {
        idle.push_back(std::make_unique<Client>(m_server.port()));
    }
    // Started after the idle clients are connected, so that only the handling of the extra one is
    // measured.
    const auto started = std::chrono::steady_clock::now();
    Client oneTooMany(m_server.port());
    EXPECT_EQ(oneTooMany.readToEnd(), Bytes{}) << "closed at once";
    EXPECT_TRUE(logged("more than 16 connections waiting"));
    // An idle peer keeps its place for up to kRequestTimeout. A refusal within that time shows
    // that the extra peer didn't have to wait for a place to become free.
    EXPECT_LT(std::chrono::steady_clock::now() - started, kRequestTimeout)
        << "refused without waiting for the idle ones";
    // Destroying the clients closes their sockets. The line is then awaited kMaxWaiting times,
    // once for each idle peer, so list() doesn't run while their places are still taken.
    idle.clear();
    EXPECT_TRUE(logged("closed the connection without a request", UsbipServer::kMaxWaiting));
    EXPECT_TRUE(list()) << "once they are gone, a new peer is served";
}

TEST_F(UsbipServerTest, StoppingTheServerEndsEveryImportedConnection) {
    Client peer(m_server.port());
    ASSERT_TRUE(Import(peer, "1-3"));
    // The fixture's destructor calls this again, so stopping has to work a second time.
    m_server.requestStop();
    EXPECT_EQ(peer.readToEnd(), Bytes{}) << "the client sees its connection closed";
    // Joined before plugged() is checked: once run() has returned, the imported connection must
    // have been ended and its instrument unplugged.
    m_thread.join();
    // Joining a thread that was joined already throws std::system_error, so an empty one takes its
    // place.
    m_thread = std::thread([] {});  // for the fixture's join
    EXPECT_FALSE(m_bench.bench().plugged(InstrumentKind::FreqMeter)) << "unplugged";
}

}  // namespace
}  // namespace vantrel::usbip
