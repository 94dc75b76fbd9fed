#include "vmtest/usbip_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace vantrel::vmtest {

namespace {

constexpr const char* kAttachFile = "/sys/devices/platform/vhci_hcd.0/attach";
constexpr const char* kDetachFile = "/sys/devices/platform/vhci_hcd.0/detach";
constexpr std::uint32_t kFullSpeed = 2;  // enum usb_device_speed

std::runtime_error SystemError(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

bool ReadExact(int fd, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = read(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `text` to a sysfs file; 0 or the errno of the refusal.
int WriteSysfs(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const ssize_t n = write(fd, text.data(), text.size());
    const int error = n < 0 ? errno : 0;
    close(fd);
    return error;
}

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
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(listener, 1) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client >= 0 &&
            connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
    }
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

int MillisecondsSince(std::chrono::steady_clock::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t)
            .count());
}

std::string Hex(const std::vector<std::uint8_t>& data) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : data) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

bool IsGetReport(const usbip::SetupPacket& s) {
    return s.bmRequestType == 0xA1 && s.bRequest == 0x01;
}

}  // namespace

UsbipPort::UsbipPort(UsbInstrument& device, int port, std::uint32_t devId, Log log)
    : m_device(device), m_port(port), m_log(std::move(log)) {
    usbip::DeviceRecord offered;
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
    m_fd = server;
    try {
        const usbip::DeviceRecord record = Import(client, server, offered);
        const int error = WriteSysfs(
            kAttachFile, std::to_string(port) + " " + std::to_string(client) + " " +
                             std::to_string(record.devId()) + " " + std::to_string(record.speed));
        if (error != 0) {
            throw SystemError("attach to port " + std::to_string(port), error);
        }
    } catch (...) {
        close(client);
        close(server);
        throw;
    }
    close(client);  // vhci holds its own reference to the socket
    m_plugged = true;
    m_wake = eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] { run(); });
}

UsbipPort::~UsbipPort() {
    unplug();
    m_stop = true;
    wake();
    m_thread.join();
    close(m_fd);
    close(m_wake);
}

bool UsbipPort::unplug() {
    if (!m_plugged.exchange(false)) {
        return true;
    }
    return WriteSysfs(kDetachFile, std::to_string(m_port)) == 0;
}

void UsbipPort::hold(bool on) {
    {
        const std::lock_guard<std::mutex> lock(m_hookMutex);
        m_hold = on;
        m_released = m_released || !on;
    }
    wake();
}

void UsbipPort::stall(int count) {
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_stalls = count;
}

void UsbipPort::late(int ms) {
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_lateMs = ms;
}

void UsbipPort::unplugOnNextGet() {
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_unplugOnGet = true;
}

void UsbipPort::wake() {
    const std::uint64_t one = 1;
    if (write(m_wake, &one, sizeof one) < 0) {
        // The thread then sees the change at its next message; nothing better to do.
    }
}

void UsbipPort::run() {
    for (;;) {
        int timeout = -1;
        for (const Pending& p : m_pending) {
            if (p.answerAt != Clock::time_point::max()) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(p.answerAt - Clock::now())
                        .count();
                const int ms = static_cast<int>(std::max<long long>(left, 0) + 1);
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        }
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) {
            m_log("error: poll: " + std::string(std::strerror(errno)));
            return;
        }
        if (m_stop) {
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            if (read(m_wake, &count, sizeof count) < 0) {
                // An eventfd read fails only when it was not readable: nothing to take.
            }
        }
        bool released = false;
        {
            const std::lock_guard<std::mutex> lock(m_hookMutex);
            released = std::exchange(m_released, false);
        }
        answerDue(released);
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !serveOne()) {
            return;  // the kernel closed the connection: unplugged
        }
    }
}

bool UsbipPort::serveOne() {
    std::uint8_t header[usbip::kUrbHeaderSize];
    if (!ReadExact(m_fd, header, sizeof header)) {
        return false;
    }
    const std::optional<usbip::UrbCommand> command = usbip::DecodeCommand(header);
    if (!command) {
        m_log("error: unknown command " + std::to_string(usbip::ReadBe32(header)));
        return false;  // the stream can't be followed any further
    }
    std::vector<std::uint8_t> out(command->payloadSize());
    if (!out.empty() && !ReadExact(m_fd, out.data(), out.size())) {
        return false;
    }
    if (command->command == usbip::kCmdUnlink) {
        unlink(*command);
    } else {
        submit(*command, out);
    }
    return true;
}

void UsbipPort::submit(const usbip::UrbCommand& command, const std::vector<std::uint8_t>& out) {
    if (command.ep != 0) {
        if (command.ep == 1 && command.direction == usbip::kDirIn) {
            m_pending.push_back({command.seqnum, false, {}, Clock::now()});
            return;
        }
        const auto reply =
            usbip::EncodeRetSubmit(command.seqnum, command.direction, usbip::kStatusStall, {});
        send(reply.data(), reply.size());
        return;
    }
    if (IsGetReport(command.setup)) {
        bool unplugNow = false;
        std::string line;
        Pending pending{command.seqnum, true, command.setup, Clock::now()};
        {
            const std::lock_guard<std::mutex> lock(m_hookMutex);
            if (m_unplugOnGet) {
                m_unplugOnGet = false;
                unplugNow = true;
                line = "get-held";
            } else if (m_hold) {
                line = "get-held";
            } else if (m_stalls > 0) {
                --m_stalls;
                line = "get-stalled";
            } else if (m_lateMs >= 0) {
                pending.answerAt = pending.submitted + std::chrono::milliseconds(m_lateMs);
                line = "get-late " + std::to_string(m_lateMs);
                m_lateMs = -1;
            }
        }
        if (line == "get-stalled") {
            m_log(line);
            const auto reply =
                usbip::EncodeRetSubmit(command.seqnum, usbip::kDirIn, usbip::kStatusStall, {});
            send(reply.data(), reply.size());
            return;
        }
        if (!line.empty()) {
            m_log(line);
            m_pending.push_back(pending);
            if (unplugNow) {
                const bool detached = unplug();
                m_log(detached ? "unplugged" : "error: detach refused");
            }
            return;
        }
    }
    answerControl(command.seqnum, command.setup, out);
}

void UsbipPort::answerControl(std::uint32_t seqnum, const usbip::SetupPacket& setup,
                              const std::vector<std::uint8_t>& out) {
    const ControlAnswer answer = m_device.control(setup, out);
    std::vector<std::uint8_t> reply;
    switch (answer.kind) {
        case ControlAnswer::Kind::Data:
            reply = usbip::EncodeRetSubmit(seqnum, usbip::kDirIn, 0, answer.data);
            break;
        case ControlAnswer::Kind::Accepted:
            reply = usbip::EncodeRetSubmit(seqnum, usbip::kDirOut, 0, {},
                                           static_cast<std::uint32_t>(out.size()));
            break;
        case ControlAnswer::Kind::Stall:
            reply = usbip::EncodeRetSubmit(seqnum, (setup.bmRequestType & 0x80) != 0 ? 1 : 0,
                                           usbip::kStatusStall, {});
            break;
    }
    if (answer.report == "get") {
        m_log("get " + Hex(answer.data));
    } else if (answer.report == "set") {
        m_log("set " + Hex(out));
    }
    send(reply.data(), reply.size());
}

void UsbipPort::unlink(const usbip::UrbCommand& command) {
    std::int32_t status = 0;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->seqnum == command.unlinkSeqnum) {
            if (it->control) {
                m_log("unlinked " + std::to_string(MillisecondsSince(it->submitted)));
            }
            m_pending.erase(it);
            status = usbip::kStatusUnlinked;
            break;
        }
    }
    const auto reply = usbip::EncodeRetUnlink(command.seqnum, status);
    send(reply.data(), reply.size());
}

void UsbipPort::answerDue(bool all) {
    const Clock::time_point now = Clock::now();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->control && (all || it->answerAt <= now)) {
            const Pending p = *it;
            it = m_pending.erase(it);
            answerControl(p.seqnum, p.setup, {});
        } else {
            ++it;
        }
    }
}

bool UsbipPort::send(const std::uint8_t* data, std::size_t size) {
    if (!WriteAll(m_fd, data, size)) {
        // After an unplug the kernel may have shut the connection down first: no fault.
        if (m_plugged) {
            m_log("error: send: " + std::string(std::strerror(errno)));
        }
        return false;
    }
    return true;
}

}  // namespace vantrel::vmtest
