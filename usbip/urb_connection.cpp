/*
 * Serves one USB/IP socket on a thread that waits in poll() for either a message or a wake through
 * an eventfd. Each round of run() first answers the kept GET_REPORTs that are due, then lets
 * serveOne() read one message and pass it to submit() or unlink(). A submit is answered at once
 * through the device or kept in m_pending, where a deadline, a release or an unlink finds it.
 * m_pending belongs to the thread and has no lock; the test hooks are set from other threads under
 * m_hookMutex.
 */
#include "usbip/urb_connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "usbip/socket_io.h"

namespace vantrel::usbip {

namespace {

int MillisecondsSince(std::chrono::steady_clock::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t)
            .count());
}

// Two lowercase digits a byte, high half first, with no separator: {0x0A, 0xFF} gives "0aff".
std::string Hex(const std::vector<std::uint8_t>& data) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : data) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

// Looks at the request type and the request alone, so a GET_REPORT of any report type or ID
// matches.
bool IsGetReport(const SetupPacket& s) {
    return s.bmRequestType == 0xA1 && s.bRequest == 0x01;
}

}  // namespace

UrbConnection::UrbConnection(UsbInstrument& device, int fd, Log log, std::function<void()> ended)
    : m_device(device),
      m_fd(fd),
      m_log(std::move(log)),
      m_onEnded(std::move(ended)),
      m_wake(eventfd(0, EFD_CLOEXEC)) {
    // Started in the body, once every other member is initialised, because run() uses them right
    // away.
    m_thread = std::thread([this] {
        run();
        // Set before the callback, so that ended() is already true inside it. The callback runs on
        // this thread and must not destroy the object, whose destructor joins the thread.
        m_ended = true;
        if (m_onEnded && !m_stop) {
            m_onEnded();
        }
    });
}

UrbConnection::~UrbConnection() {
    // Both flags go up before the shutdown and the wake, so that the thread sees them however it
    // gets unblocked and a send cut off here isn't logged as an error.
    m_stop = true;
    m_endExpected = true;
    // Unblocks a send to a peer that does not read, and tells the peer the connection is over.
    shutdown(m_fd, SHUT_RDWR);
    wake();
    // The descriptors are closed only after the join: the thread uses them until then, and a
    // closed number could be reused for something else.
    m_thread.join();
    close(m_fd);
    close(m_wake);
}

void UrbConnection::hold(bool on) {
    {
        const std::lock_guard<std::mutex> lock(m_hookMutex);
        m_hold = on;
        // Sticks until the thread takes it, so a hold(false) followed at once by hold(true) still
        // releases the transfers kept so far.
        m_released = m_released || !on;
    }
    // With only held transfers pending, poll() has no timeout and would not notice the release.
    wake();
}

// Replaces the remaining count rather than adding to it. No wake is needed here or in the next two
// hooks, as they are read when a GET_REPORT arrives.
void UrbConnection::stall(int count) {
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_stalls = count;
}

// Applies once: the thread sets m_lateMs back to -1, which means off, when it uses it.
void UrbConnection::late(int ms) {
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_lateMs = ms;
}

// Replaces an action that has not run yet, and an empty function disarms the hook.
void UrbConnection::holdNextGet(std::function<void()> action) {
    const std::lock_guard<std::mutex> lock(m_hookMutex);
    m_onNextGet = std::move(action);
}

void UrbConnection::wake() {
    const std::uint64_t one = 1;
    if (write(m_wake, &one, sizeof one) < 0) {
        // The thread then sees the change at its next message; nothing better to do.
    }
}

// Gives the time to the nearest deadline, or -1 (wait without limit) when nothing pending has one.
// Held transfers and the interrupt URB have none.
int UrbConnection::pollTimeout() const {
    int timeout = -1;
    for (const Pending& p : m_pending) {
        if (p.answerAt != Clock::time_point::max()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(p.answerAt - Clock::now())
                    .count();
            // The cast drops the fraction, so 1 is added: 4.6 ms left becomes 5. Otherwise poll()
            // could return just before the deadline and spin with a timeout of 0. A passed
            // deadline gives 1.
            const int ms = static_cast<int>(std::max<long long>(left, 0) + 1);
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        }
    }
    return timeout;
}

void UrbConnection::run() {
    for (;;) {
        // Built anew each round with revents at 0, so that after an EINTR neither descriptor looks
        // ready.
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (poll(fds, 2, pollTimeout()) < 0 && errno != EINTR) {
            m_log("error: poll: " + std::string(std::strerror(errno)));
            return;
        }
        if (m_stop) {
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            // Resets the counter, or poll() would return at once forever. It comes before
            // m_released is taken: hold() sets the flag and then wakes, so a release arriving in
            // between leaves the eventfd readable for the next round and isn't lost.
            if (read(m_wake, &count, sizeof count) < 0) {
                // An eventfd read fails only when it was not readable: nothing to take.
            }
        }
        bool released = false;
        {
            const std::lock_guard<std::mutex> lock(m_hookMutex);
            released = std::exchange(m_released, false);
        }
        // Done before the next message is read, so a GET_REPORT already due is answered even if
        // its unlink is waiting in the socket; that unlink then gets status 0.
        answerDue(released);
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !serveOne()) {
            return;  // the peer closed the connection (an unplug), or it can't be followed
        }
    }
}

// Reads and handles one whole message. False ends the connection.
bool UrbConnection::serveOne() {
    std::uint8_t header[kUrbHeaderSize];
    if (!ReadExact(m_fd, header, sizeof header)) {
        return false;
    }
    const std::optional<UrbCommand> command = DecodeCommand(header);
    if (!command) {
        m_log("error: unknown command " + std::to_string(ReadBe32(header)));
        return false;  // the stream can't be followed any further
    }
    if (command->payloadSize() > kMaxOutPayload) {
        m_log("error: OUT transfer of " + std::to_string(command->payloadSize()) +
              " bytes, above " + std::to_string(kMaxOutPayload));
        return false;
    }
    // The payload is taken off the socket even if the transfer is then stalled, or its bytes would
    // be read as the next header.
    std::vector<std::uint8_t> out(command->payloadSize());
    if (!out.empty() && !ReadExact(m_fd, out.data(), out.size())) {
        return false;
    }
    if (command->command == kCmdUnlink) {
        unlink(*command);
        return true;
    }
    return submit(*command, out);
}

bool UrbConnection::keep(const Pending& pending) {
    // The 65th transfer kept at once is refused, and the false passed up through submit() ends the
    // connection.
    if (m_pending.size() >= kMaxPending) {
        m_log("error: more than " + std::to_string(kMaxPending) + " transfers pending");
        return false;
    }
    m_pending.push_back(pending);
    return true;
}

bool UrbConnection::submit(const UrbCommand& command, const std::vector<std::uint8_t>& out) {
    if (command.ep != 0) {
        if (command.ep == 1 && command.direction == kDirIn) {
            // answerAt keeps its default, the maximum, so this URB stays until it is unlinked.
            return keep({command.seqnum, false, {}, Clock::now()});
        }
        const auto reply = EncodeRetSubmit(command.seqnum, command.direction, kStatusStall, {});
        send(reply.data(), reply.size());
        return true;
    }
    if (IsGetReport(command.setup)) {
        std::function<void()> action;
        std::string line;
        // Starts out as held, with no deadline; only the late case below sets one.
        Pending pending{command.seqnum, true, command.setup, Clock::now()};
        {
            // The lock covers the choice only. Logging, sending and the action come after it, so
            // the action may call the hooks without locking this mutex twice.
            const std::lock_guard<std::mutex> lock(m_hookMutex);
            // The first hook that applies wins: holdNextGet, hold, stall, late. While hold is on,
            // the stall count and the delay are left for later GET_REPORTs.
            if (m_onNextGet) {
                action = std::exchange(m_onNextGet, {});
                line = "get-held";
            } else if (m_hold) {
                line = "get-held";
            } else if (m_stalls > 0) {
                --m_stalls;
                line = "get-stalled";
            } else if (m_lateMs >= 0) {
                // late(0) also goes through m_pending and is answered in a later round of run().
                pending.answerAt = pending.submitted + std::chrono::milliseconds(m_lateMs);
                line = "get-late " + std::to_string(m_lateMs);
                m_lateMs = -1;
            }
        }
        if (line == "get-stalled") {
            m_log(line);
            const auto reply = EncodeRetSubmit(command.seqnum, kDirIn, kStatusStall, {});
            send(reply.data(), reply.size());
            return true;
        }
        if (!line.empty()) {
            m_log(line);
            if (!keep(pending)) {
                return false;
            }
            // Called once the transfer is in m_pending, so that it really is in flight while the
            // action runs.
            if (action) {
                action();
            }
            return true;
        }
    }
    answerControl(command.seqnum, command.setup, out);
    return true;
}

void UrbConnection::answerControl(std::uint32_t seqnum, const SetupPacket& setup,
                                  const std::vector<std::uint8_t>& out) {
    const ControlAnswer answer = m_device.control(setup, out);
    std::vector<std::uint8_t> reply;
    switch (answer.kind) {
        case ControlAnswer::Kind::Data:
            reply = EncodeRetSubmit(seqnum, kDirIn, 0, answer.data);
            break;
        case ControlAnswer::Kind::Accepted:
            // An OUT reply has no data but states how many bytes were taken, here the whole
            // payload.
            reply = EncodeRetSubmit(seqnum, kDirOut, 0, {}, static_cast<std::uint32_t>(out.size()));
            break;
        case ControlAnswer::Kind::Stall:
            // Bit 7 of bmRequestType gives the direction: 0xA1 is IN, 0x21 is OUT.
            reply = EncodeRetSubmit(seqnum, (setup.bmRequestType & 0x80) != 0 ? kDirIn : kDirOut,
                                    kStatusStall, {});
            break;
    }
    // Logged before the reply is sent, so the line is there by the time the peer can react to it.
    if (answer.report == "get") {
        m_log("get " + Hex(answer.data));
    } else if (answer.report == "set") {
        m_log("set " + Hex(out));
    }
    send(reply.data(), reply.size());
}

// Status 0 means that no pending URB has that seqnum, as when it was answered before. A match is
// removed, so no RET_SUBMIT can follow for it.
void UrbConnection::unlink(const UrbCommand& command) {
    std::int32_t status = 0;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->seqnum == command.unlinkSeqnum) {
            if (it->control) {
                m_log("unlinked " + std::to_string(MillisecondsSince(it->submitted)));
            }
            m_pending.erase(it);
            status = kStatusUnlinked;
            break;
        }
    }
    const auto reply = EncodeRetUnlink(command.seqnum, status);
    send(reply.data(), reply.size());
}

// With `all` set, late and held GET_REPORTs are answered whatever their deadline. The interrupt
// URB is skipped in either case.
void UrbConnection::answerDue(bool all) {
    const Clock::time_point now = Clock::now();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->control && (all || it->answerAt <= now)) {
            // Copied because the erase destroys the element before its answer is made. The empty
            // payload passed on is right for a GET_REPORT, the only control transfer that is kept.
            const Pending p = *it;
            it = m_pending.erase(it);
            answerControl(p.seqnum, p.setup, {});
        } else {
            ++it;
        }
    }
}

bool UrbConnection::send(const std::uint8_t* data, std::size_t size) {
    if (!WriteAll(m_fd, data, size)) {
        // A peer that closed the connection (a detach, maybe with a transfer in flight) is no
        // fault: the next read sees the end. Nor is one shut down after an unplug made here.
        if (!m_endExpected && errno != EPIPE && errno != ECONNRESET) {
            m_log("error: send: " + std::string(std::strerror(errno)));
        }
        return false;
    }
    return true;
}

}  // namespace vantrel::usbip
