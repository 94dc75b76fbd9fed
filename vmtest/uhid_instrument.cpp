/*
 * Presents a HidDevice to the kernel through /dev/uhid. The constructor opens the file, registers
 * the device and starts a thread; run waits there for kernel events or the stop eventfd, and
 * answer turns each get or set request into a model call and a reply. Stopping goes in a fixed
 * order: wake the thread, join it, then destroy the device and close the descriptors.
 */
#include "vmtest/uhid_instrument.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "usbip/report_descriptor.h"

namespace vantrel::vmtest {

namespace {

// uhid takes one whole event per write, so a partial write counts as failure.
bool WriteEvent(int fd, const uhid_event& event) {
    return write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
}

// strncpy adds no terminator when the source fills the space, hence the last byte is set by hand:
// with size 8, a longer name keeps 7 characters.
void CopyName(char* to, std::size_t size, const std::string& from) {
    std::strncpy(to, from.c_str(), size - 1);
    to[size - 1] = '\0';
}

}  // namespace

UhidInstrument::UhidInstrument(HidDevice& model, const std::string& hidName, bool shortReplies,
                               Log log)
    : m_model(model), m_short(shortReplies), m_log(std::move(log)) {
    m_fd = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        throw std::runtime_error(std::string("/dev/uhid: ") + std::strerror(errno));
    }
    uhid_event create{};
    create.type = UHID_CREATE2;
    CopyName(reinterpret_cast<char*>(create.u.create2.name), sizeof create.u.create2.name, hidName);
    CopyName(reinterpret_cast<char*>(create.u.create2.phys), sizeof create.u.create2.phys,
             "vantrel-uhid-emulator");
    create.u.create2.rd_size = sizeof usbip::kInstrumentReportDescriptor;
    std::memcpy(create.u.create2.rd_data, usbip::kInstrumentReportDescriptor,
                sizeof usbip::kInstrumentReportDescriptor);
    create.u.create2.bus = 0x03;  // BUS_USB
    create.u.create2.vendor = model.vendorId();
    create.u.create2.product = model.productId();
    create.u.create2.version = 0x0100;
    if (!WriteEvent(m_fd, create)) {
        // close may overwrite errno, so it is saved first. The destructor does not run when the
        // constructor throws, which is why the descriptor is closed here.
        const int error = errno;
        close(m_fd);
        throw std::runtime_error(std::string("UHID_CREATE2: ") + std::strerror(error));
    }
    m_wake = eventfd(0, EFD_CLOEXEC);
    // Started last, because run reads m_fd and m_wake as soon as it begins.
    m_thread = std::thread([this] { run(); });
}

UhidInstrument::~UhidInstrument() {
    const std::uint64_t one = 1;
    if (write(m_wake, &one, sizeof one) < 0) {
        // The thread then ends with the process; nothing better to do in a destructor.
    }
    // The thread still uses both descriptors and the model until it returns, so nothing is torn
    // down before this.
    m_thread.join();
    uhid_event destroy{};
    destroy.type = UHID_DESTROY;
    WriteEvent(m_fd, destroy);
    close(m_fd);
    close(m_wake);
}

void UhidInstrument::run() {
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before the uhid descriptor, so a stop wins over a request that is waiting at the
        // same time.
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            uhid_event event{};
            if (read(m_fd, &event, sizeof event) > 0) {
                answer(&event);
            }
        }
    }
}

void UhidInstrument::answer(const void* raw) {
    const auto& event = *static_cast<const uhid_event*>(raw);
    uhid_event reply{};
    if (event.type == UHID_GET_REPORT) {
        reply.type = UHID_GET_REPORT_REPLY;
        // The kernel matches a reply to its request by this id.
        reply.u.get_report_reply.id = event.u.get_report.id;
        HidFeatureReport report{};
        report[0] = event.u.get_report.rnum;
        bool ok = event.u.get_report.rtype == UHID_FEATURE_REPORT;
        // An exception leaving the thread's function would end the process, so a throwing model
        // counts as a refusal.
        try {
            ok = ok && m_model.getFeatureReport(report);
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            reply.u.get_report_reply.err = EIO;
            m_log("get-refused", nullptr, 0);
        } else {
            // Short replies skip byte 0, the report ID: of the 9 bytes, the 8 from index 1 on are
            // sent.
            const std::uint8_t* data = m_short ? report.data() + 1 : report.data();
            const std::size_t size = m_short ? report.size() - 1 : report.size();
            std::memcpy(reply.u.get_report_reply.data, data, size);
            reply.u.get_report_reply.size = static_cast<std::uint16_t>(size);
            m_log("get", data, size);
        }
        WriteEvent(m_fd, reply);
    } else if (event.type == UHID_SET_REPORT) {
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = event.u.set_report.id;
        const auto& set = event.u.set_report;
        // Logged before the checks, so a refused set appears in the log too.
        m_log("set", set.data, set.size);
        // The size must match exactly, since the copy below takes a full report whatever the
        // kernel delivered.
        bool ok = set.rtype == UHID_FEATURE_REPORT && set.size == HidFeatureReport{}.size();
        if (ok) {
            HidFeatureReport report{};
            std::memcpy(report.data(), set.data, report.size());
            try {
                ok = m_model.sendFeatureReport(report);
            } catch (...) {
                ok = false;
            }
        }
        reply.u.set_report_reply.err = ok ? 0 : EIO;
        WriteEvent(m_fd, reply);
    }
    // UHID_START, UHID_STOP, UHID_OPEN, UHID_CLOSE and output reports need no answer.
}

}  // namespace vantrel::vmtest
