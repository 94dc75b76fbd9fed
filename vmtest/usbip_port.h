// One UsbInstrument plugged into a port of the kernel's vhci-hcd over USB/IP, served on a thread
// of its own.
//
// Plugging: a TCP connection over loopback between two sockets of this process; the import
// exchange (OP_REQ_IMPORT / OP_REP_IMPORT) runs over it as with a remote host, then the client
// socket is handed to vhci by writing "PORT SOCKFD DEVID SPEED" to its sysfs attach file (the
// kernel keeps its own reference, so the socket is closed here afterwards). The kernel then
// enumerates the device as a full-speed USB device. Unplugging writes the port to the detach
// file; vhci shuts the connection down, which ends the thread.
//
// The thread answers every CMD_SUBMIT: control transfers on endpoint 0 through the UsbInstrument,
// the interrupt IN URB (submitted while a hidraw node is open) kept pending, anything else
// stalled. Every CMD_UNLINK is answered: -ECONNRESET for a URB still pending here (it gets no
// RET_SUBMIT then), 0 for one already answered.
//
// Test hooks, callable from any thread, acting on the feature GET_REPORTs:
//   hold(true)        every GET_REPORT is kept unanswered until its UNLINK or hold(false), which
//                     answers those still pending at once;
//   stall(n)          the next n are answered with STALL;
//   late(ms)          the next one is answered after `ms` (unless unlinked first);
//   unplugOnNextGet() the next one is kept unanswered and the port is unplugged at once, so the
//                     transfer is in flight when the device goes.
// Log lines (through `log`, from the thread): "get HEX" / "set HEX" (the data stage bytes of a
// feature report, 8 each way), "get-held", "get-stalled", "get-late MS", "unlinked MS" (a pending
// GET_REPORT unlinked by the kernel MS after its submit), "unplugged" (by unplugOnNextGet),
// "error: TEXT".
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "vmtest/usb_instrument.h"

namespace vantrel::vmtest {

class UsbipPort {
  public:
    using Log = std::function<void(const std::string& line)>;

    // Plugs `device` (which must outlive this object) into vhci port `port` (0..14, the ports of
    // the first controller's USB 2.0 root hub) with device ID `devId`. Throws
    // std::runtime_error with errno's text when the attach is refused (EBUSY: port in use).
    UsbipPort(UsbInstrument& device, int port, std::uint32_t devId, Log log);
    // Unplugs when still plugged, and joins the thread.
    ~UsbipPort();
    UsbipPort(const UsbipPort&) = delete;
    UsbipPort& operator=(const UsbipPort&) = delete;

    // Writes the port to vhci's detach file (once). False when the kernel refused it.
    bool unplug();
    bool plugged() const { return m_plugged; }
    int port() const { return m_port; }

    void hold(bool on);
    void stall(int count);
    void late(int ms);
    void unplugOnNextGet();

  private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        std::uint32_t seqnum = 0;
        bool control = false;  // false: the interrupt IN URB
        usbip::SetupPacket setup;
        Clock::time_point submitted;
        Clock::time_point answerAt = Clock::time_point::max();  // held: never by itself
    };

    void run();
    bool serveOne();
    void submit(const usbip::UrbCommand& command, const std::vector<std::uint8_t>& out);
    void unlink(const usbip::UrbCommand& command);
    void answerControl(std::uint32_t seqnum, const usbip::SetupPacket& setup,
                       const std::vector<std::uint8_t>& out);
    void answerDue(bool all);
    bool send(const std::uint8_t* data, std::size_t size);
    void wake();

    UsbInstrument& m_device;
    int m_port;
    Log m_log;
    int m_fd = -1;    // the server end of the connection
    int m_wake = -1;  // eventfd: hooks changed, or stop
    std::atomic<bool> m_plugged{false};
    std::atomic<bool> m_stop{false};

    std::mutex m_hookMutex;  // guards the hooks below
    bool m_hold = false;
    bool m_released = false;
    int m_stalls = 0;
    int m_lateMs = -1;
    bool m_unplugOnGet = false;

    std::list<Pending> m_pending;  // thread only
    std::thread m_thread;
};

}  // namespace vantrel::vmtest
