/*
 * Presents an emulated USB instrument to the local kernel as if it had been attached from a remote
 * USB/IP host. The constructor builds a device record, opens a loopback TCP pair, runs the import
 * exchange across it, and then gives the client end to vhci and the server end to a UrbConnection.
 * Detaching can come from a direct call, the destructor or the connection's GET_REPORT hook, and
 * an atomic flag lets one of them write to sysfs.
 */
#include "vmtest/usbip_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "usbip/socket_io.h"

namespace vantrel::vmtest {

using usbip::ReadExact;
using usbip::WriteAll;

namespace {

constexpr const char* kAttachFile = "/sys/devices/platform/vhci_hcd.0/attach";
constexpr const char* kDetachFile = "/sys/devices/platform/vhci_hcd.0/detach";
constexpr std::uint32_t kFullSpeed = 2;  // enum usb_device_speed

std::runtime_error SystemError(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

// Writes `text` to a sysfs file; 0 or the errno of the refusal.
int WriteSysfs(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const ssize_t n = write(fd, text.data(), text.size());
    // errno is read before close, which could overwrite it.
    const int error = n < 0 ? errno : 0;
    close(fd);
    return error;
}

// Turns off Nagle's algorithm, which could hold back small messages until earlier ones are
// acknowledged. The result is ignored, so a failure costs latency but does not stop the attach.
void NoDelay(int fd) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A connected pair of TCP sockets over loopback: {client, server}.
std::pair<int, int> LoopbackPair() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        throw SystemError("socket", errno);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int client = -1;
    int server = -1;
    // The port in address is still zero, so bind lets the kernel pick a free one. getsockname then
    // writes the chosen port back into address, which connect uses below.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(listener, 1) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A blocking connect completes once the connection is in the listen backlog, so one thread
        // can connect first and accept afterwards.
        if (client >= 0 &&
            connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
    }
    // Saved before the close calls below can change errno. Every failed step above leaves server
    // at -1, so this one value serves them all.
    const int error = errno;
    close(listener);
    if (server < 0) {
        if (client >= 0) {
            close(client);
        }
        throw SystemError("loopback connection", error);
    }
    NoDelay(client);
    NoDelay(server);
    return {client, server};
}

// The import exchange of a remote attach, both ends in this process: the DeviceRecord the
// client end learnt.
usbip::DeviceRecord Import(int client, int server, const usbip::DeviceRecord& offered) {
    const auto request = usbip::EncodeImportRequest(offered.busId);
    std::array<std::uint8_t, usbip::kOpReqImportSize> received{};
    if (!WriteAll(client, request.data(), request.size()) ||
        !ReadExact(server, received.data(), received.size())) {
        throw std::runtime_error("import request not delivered");
    }
    const auto busId = usbip::DecodeImportRequest(received.data(), received.size());
    const bool known = busId && *busId == offered.busId;
    const std::vector<std::uint8_t> reply = usbip::EncodeImportReply(known ? 0 : 1, offered);
    std::array<std::uint8_t, usbip::kOpRepImportSize> answer{};
    // A refusal is read only as far as its header, and the known check below then throws whatever
    // the decoder returns.
    if (!WriteAll(server, reply.data(), reply.size()) ||
        !ReadExact(client, answer.data(), known ? answer.size() : usbip::kOpHeaderSize)) {
        throw std::runtime_error("import reply not delivered");
    }
    const auto record = usbip::DecodeImportReply(answer.data(), answer.size());
    if (!known || !record || record->busId != offered.busId) {
        throw std::runtime_error("import refused");
    }
    return *record;
}

}  // namespace

UsbipPort::UsbipPort(usbip::UsbInstrument& device, int port, std::uint32_t devId, Log log)
    : m_port(port), m_log(std::move(log)) {
    usbip::DeviceRecord offered;
    // The upper 16 bits are the bus and the lower 16 the device: devId 0x00010002 gives bus 1,
    // device 2 and busId "1-2".
    offered.busNum = devId >> 16;
    offered.devNum = devId & 0xFFFF;
    offered.busId = std::to_string(offered.busNum) + "-" + std::to_string(offered.devNum);
    offered.path = "/sys/devices/vantrel/" + offered.busId;
    offered.speed = kFullSpeed;
    offered.idVendor = device.vendorId();
    offered.idProduct = device.productId();
    offered.bcdDevice = 0x0100;
    offered.bConfigurationValue = 1;
    offered.bNumConfigurations = 1;
    offered.bNumInterfaces = 1;

    const auto [client, server] = LoopbackPair();
    try {
        const usbip::DeviceRecord record = Import(client, server, offered);
        // The descriptor number has meaning only in this process, so client must stay open until
        // this write returns.
        const int error = WriteSysfs(
            kAttachFile, std::to_string(port) + " " + std::to_string(client) + " " +
                             std::to_string(record.devId()) + " " + std::to_string(record.speed));
        if (error != 0) {
            throw SystemError("attach to port " + std::to_string(port), error);
        }
    } catch (...) {
        // Both sockets still belong to the constructor here, because the UrbConnection that takes
        // server is created after the try block.
        close(client);
        close(server);
        throw;
    }
    close(client);  // vhci holds its own reference to the socket
    m_plugged = true;
    m_connection = std::make_unique<usbip::UrbConnection>(device, server, m_log);
}

// unplug uses m_connection, so the reset has to follow it.
UsbipPort::~UsbipPort() {
    unplug();
    m_connection.reset();
}

bool UsbipPort::unplug() {
    // The exchange lets a single caller through, even if the hook and the owner race. Later calls
    // return true without writing, whatever the first write returned.
    if (!m_plugged.exchange(false)) {
        return true;
    }
    // Comes before the detach write, because that write makes vhci shut the connection down.
    m_connection->expectEnd();
    return WriteSysfs(kDetachFile, std::to_string(m_port)) == 0;
}

void UsbipPort::unplugOnNextGet() {
    // The callback captures this, so it relies on the port outliving the connection it owns.
    m_connection->holdNextGet([this] {
        const bool detached = unplug();
        m_log(detached ? "unplugged" : "error: detach refused");
    });
}

}  // namespace vantrel::vmtest
