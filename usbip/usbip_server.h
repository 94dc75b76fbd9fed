// A USB/IP host for a set of offered devices: a TCP listener that answers OP_REQ_DEVLIST and
// OP_REQ_IMPORT the way a Linux host exporting USB devices does, so that the stock client tools
// list the devices and attach them to the kernel's vhci-hcd; each imported device is then served
// by a UrbConnection on a thread of its own until the client detaches it.
//
// Requests, one per connection, read without blocking by the serving thread (so a slow or idle
// peer holds up no other; at most kMaxWaiting wait for their request at once, each at most the
// request time-out):
//   OP_REQ_DEVLIST            OP_REP_DEVLIST of every offered device, then the connection closes.
//   OP_REQ_IMPORT of a device OP_REP_IMPORT with its record; the connection then carries its URBs.
//     not offered             OP_REP_IMPORT, status kOpNoDevice (header alone), closed.
//     imported already        OP_REP_IMPORT, status kOpDeviceBusy (header alone), closed.
//   another version or code   closed.
//   a short request (the peer closes before its 8 + 32 bytes), or none within the time-out:
//                             closed.
// Nothing is read beyond the 40 bytes of an import request before the import succeeds, and no
// buffer is sized by the peer. Each refusal is logged ("PEER refused: REASON") and the server
// goes on serving the others.
//
// Log lines (through `log`, from the serving thread and the connection threads, so `log` must be
// safe to call from several threads): "listening on ADDRESS:PORT"; "PEER listed N devices";
// "PEER imported BUSID"; "PEER refused: REASON"; "BUSID detached" (the client closed its
// connection); with logExchanges, "BUSID get HEX" / "BUSID set HEX" for every feature report;
// "BUSID error: TEXT" (the connection could not be followed and was ended).
//
// Threads: construct, run() and destroy on one thread; requestStop() from any thread or from a
// signal handler. The devices' attached/detached callbacks run on the serving thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "usbip/urb_connection.h"
#include "usbip/usb_instrument.h"
#include "usbip/usbip_wire.h"

namespace vantrel::usbip {

struct OfferedDevice {
    DevlistEntry entry;               // the record (bus id, IDs, classes) and the interfaces
    UsbInstrument* device = nullptr;  // answers the URB stage; outlives the server
    std::function<void()> attached;   // at a successful import, before the reply is sent
    std::function<void()> detached;   // once its connection has ended
};

struct ServerOptions {
    std::string address = "127.0.0.1";  // a numeric IPv4 or IPv6 address
    std::uint16_t port = 3240;          // 0: any free port (port() tells which)
    bool logExchanges = false;
    std::chrono::milliseconds requestTimeout{10000};
};

class UsbipServer {
  public:
    using Log = std::function<void(const std::string& line)>;

    static constexpr std::size_t kMaxWaiting = 16;

    // Binds and listens; throws std::runtime_error with the reason when it can't.
    UsbipServer(std::vector<OfferedDevice> devices, const ServerOptions& options, Log log);
    // Ends every connection (the clients see their devices unplugged) and closes the listener.
    ~UsbipServer();
    UsbipServer(const UsbipServer&) = delete;
    UsbipServer& operator=(const UsbipServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // Serves until requestStop(), then ends every connection.
    void run();
    // Async-signal-safe.
    void requestStop();

  private:
    struct Waiting {
        int fd = -1;
        std::string peer;
        std::array<std::uint8_t, kOpReqImportSize> request{};
        std::size_t got = 0;
        std::size_t need = kOpHeaderSize;
        std::chrono::steady_clock::time_point deadline;
    };
    struct Attached {
        std::size_t device = 0;
        std::unique_ptr<UrbConnection> connection;
    };

    void accept();
    // False when the connection is done with: answered or refused (then closed), or handed to a
    // UrbConnection (its fd then -1).
    bool readRequest(Waiting& w);
    bool answerHeader(Waiting& w);
    void answerImport(Waiting& w);
    void reap();
    void endAll();
    void wake();
    void refuse(const Waiting& w, const std::string& reason);
    int timeoutMs() const;

    std::vector<OfferedDevice> m_devices;
    std::vector<bool> m_imported;
    ServerOptions m_options;
    Log m_log;
    int m_listener = -1;
    int m_wake = -1;  // eventfd: a stop was requested, or a connection ended
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::list<Waiting> m_waiting;
    std::list<Attached> m_attached;
};

}  // namespace vantrel::usbip
