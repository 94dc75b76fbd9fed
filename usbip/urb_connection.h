// One imported USB/IP connection served for one UsbInstrument, on a thread of its own: the URB
// stage that follows a successful OP_REQ_IMPORT, whoever made the import (a remote client whose
// socket the kernel's vhci-hcd took over, or this process's own attach).
//
// The thread answers every CMD_SUBMIT: control transfers on endpoint 0 through the UsbInstrument,
// the interrupt IN URB (submitted while a hidraw node is open) kept pending, anything else
// stalled. Every CMD_UNLINK is answered: -ECONNRESET for a URB still pending here (it gets no
// RET_SUBMIT then), 0 for one already answered. The connection ends when the peer closes it
// (a detach), when it breaks, or on a message that cannot be followed: an unknown command, an
// OUT data stage above kMaxOutPayload bytes, more than kMaxPending URBs held at once. Nothing is
// allocated by a size the peer names beyond those bounds.
//
// Test hooks, callable from any thread, acting on the feature GET_REPORTs:
//   hold(true)        every GET_REPORT is kept unanswered until its UNLINK or hold(false), which
//                     answers those still pending at once;
//   stall(n)          the next n are answered with STALL;
//   late(ms)          the next one is answered after `ms` (unless unlinked first);
//   holdNextGet(f)    the next one is kept unanswered and f() is called on the thread right then,
//                     so that a transfer is in flight when f acts (an unplug, say).
// Log lines (through `log`, from the thread): "get HEX" / "set HEX" (the data stage bytes of a
// feature report, 8 each way), "get-held", "get-stalled", "get-late MS", "unlinked MS" (a pending
// GET_REPORT unlinked by the peer MS after its submit), "error: TEXT" (the connection is then
// ended by this side).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "usbip/usb_instrument.h"
#include "usbip/usbip_wire.h"

namespace vantrel::usbip {

class UrbConnection {
  public:
    using Log = std::function<void(const std::string& line)>;

    static constexpr std::size_t kMaxOutPayload = 4096;
    static constexpr std::size_t kMaxPending = 64;

    // Serves the connected socket `fd` (taken over: closed by the destructor) for `device`, which
    // must outlive this object. `ended` (optional) is called on the thread as it ends by itself.
    UrbConnection(UsbInstrument& device, int fd, Log log, std::function<void()> ended = {});
    // Shuts the connection down (the peer sees it closed, as at a server's exit) and joins.
    ~UrbConnection();
    UrbConnection(const UrbConnection&) = delete;
    UrbConnection& operator=(const UrbConnection&) = delete;

    // True once the thread has ended by itself: the peer closed the connection, or it broke.
    bool ended() const { return m_ended; }
    // The end is expected (an unplug made by the caller): a send that fails from now on, as the
    // peer shuts the connection down, is not logged as an error.
    void expectEnd() { m_endExpected = true; }

    void hold(bool on);
    void stall(int count);
    void late(int ms);
    void holdNextGet(std::function<void()> action);

  private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        std::uint32_t seqnum = 0;
        bool control = false;  // false: the interrupt IN URB
        SetupPacket setup;
        Clock::time_point submitted;
        Clock::time_point answerAt = Clock::time_point::max();  // held: never by itself
    };

    void run();
    int pollTimeout() const;
    bool serveOne();
    bool submit(const UrbCommand& command, const std::vector<std::uint8_t>& out);
    void unlink(const UrbCommand& command);
    void answerControl(std::uint32_t seqnum, const SetupPacket& setup,
                       const std::vector<std::uint8_t>& out);
    void answerDue(bool all);
    bool keep(const Pending& pending);
    bool send(const std::uint8_t* data, std::size_t size);
    void wake();

    UsbInstrument& m_device;
    int m_fd;
    Log m_log;
    std::function<void()> m_onEnded;
    int m_wake = -1;  // eventfd: hooks changed, or stop
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_endExpected{false};

    std::mutex m_hookMutex;  // guards the hooks below
    bool m_hold = false;
    bool m_released = false;
    int m_stalls = 0;
    int m_lateMs = -1;
    std::function<void()> m_onNextGet;

    std::list<Pending> m_pending;  // thread only
    std::thread m_thread;
};

}  // namespace vantrel::usbip
