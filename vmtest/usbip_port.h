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
// The connection is served by a UrbConnection (urb_connection.h: what is answered, the test hooks
// and the log lines), plus one line here: "unplugged" (by unplugOnNextGet).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "usbip/urb_connection.h"
#include "usbip/usb_instrument.h"

namespace vantrel::vmtest {

class UsbipPort {
  public:
    using Log = usbip::UrbConnection::Log;

    // Plugs `device` (which must outlive this object) into vhci port `port` (0..14, the ports of
    // the first controller's USB 2.0 root hub) with device ID `devId`. Throws
    // std::runtime_error with errno's text when the attach is refused (EBUSY: port in use).
    UsbipPort(usbip::UsbInstrument& device, int port, std::uint32_t devId, Log log);
    // Unplugs when still plugged, and ends the connection.
    ~UsbipPort();
    UsbipPort(const UsbipPort&) = delete;
    UsbipPort& operator=(const UsbipPort&) = delete;

    // Writes the port to vhci's detach file (once). False when the kernel refused it.
    bool unplug();
    bool plugged() const { return m_plugged; }
    int port() const { return m_port; }

    void hold(bool on) { m_connection->hold(on); }
    void stall(int count) { m_connection->stall(count); }
    void late(int ms) { m_connection->late(ms); }
    // The next GET_REPORT is kept unanswered and the port unplugged at once, so that the
    // transfer is in flight when the device goes.
    void unplugOnNextGet();

  private:
    int m_port;
    Log m_log;
    std::atomic<bool> m_plugged{false};
    std::unique_ptr<usbip::UrbConnection> m_connection;
};

}  // namespace vantrel::vmtest
