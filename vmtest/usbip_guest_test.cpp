// vantrel-vmtest-usbip-guest: the simulated bench served by vantrel-usbip-bench over TCP and
// attached with the stock usbip tools, as a user without the instruments does it on their own
// machine; the real HID service and the window (offscreen) then drive the instruments through
// the kernel's vhci-hcd. Runs as a test of the VM's init, with udev running; output and exit
// code as guest_bench.h says.
//
//   vantrel-vmtest-usbip-guest BENCH MONITOR
//
// BENCH is the path of vantrel-usbip-bench, MONITOR the monitor the service is expected to
// choose. The usbip program must be on the PATH.
#include <QApplication>
#include <QElapsedTimer>

#include <dirent.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "link/bounded_hid_device.h"
#include "link/link.h"
#include "program/program.h"
#include "vmtest/guest_bench.h"

namespace {

using vantrel::vmtest::Check;
using vantrel::vmtest::GuestBench;
using vantrel::vmtest::kArrivalMs;
using vantrel::vmtest::Note;
using vantrel::vmtest::PumpUntil;
using vantrel::vmtest::Real;
using vantrel::vmtest::TapDevice;

// The strings are literals, so an Instrument can be held by reference for the whole run. attach()
// tells the logger and the meter apart by the address of the entry, not by its text.
struct Instrument {
    const char* busId;
    const char* product;
    const char* serial;
};
// The bus ids are the keys of m_present and of PortsInUse, so they must stay distinct. The
// logger's serial is handed to the server by the constructor; the other two must match what the
// server reports unasked.
const std::array<Instrument, 3> kInstruments = {{{"1-1", "QXLogger", "VL-2026-17"},
                                                 {"1-2", "QXGenerator", "QXG-0001"},
                                                 {"1-3", "QXFrequencyMeter", "QXF-0001"}}};
// These are references, not copies: attach() compares &i with &kLogger and &kMeter, and that has
// to hold too when i comes from a loop over kInstruments.
const Instrument& kLogger = kInstruments[0];
const Instrument& kGenerator = kInstruments[1];
const Instrument& kMeter = kInstruments[2];

// The status file of vhci's first controller; ports of further controllers would not be seen here.
constexpr const char* kVhciStatus = "/sys/devices/platform/vhci_hcd.0/status";

// status stays -1 when the command could not be started or did not exit normally, so a test for 0
// covers these cases as well.
struct Ran {
    int status = -1;
    std::string out;
};

// A command's exit status and its output (standard error with it).
Ran Run(const std::string& command) {
    Ran ran;
    // popen runs the text through the shell, which is what makes the appended redirection work and
    // finds usbip on the PATH.
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        // Reads to the end of the output before pclose, so the command can't block on a full pipe.
        // A line longer than 511 characters comes in pieces that join up again in out.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            ran.out += buffer;
        }
        const int status = pclose(pipe);
        // pclose gives a wait status, not an exit code: on Linux an exit with 1 arrives as 256,
        // and WEXITSTATUS turns it back into 1. Death by a signal becomes -1.
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return ran;
}

// An empty string if the file can't be opened or is empty. Callers rely on this for sysfs and
// /proc files that can vanish between finding and opening them.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Each line gets its line break in front, so the result can follow a label directly, and empty
// text adds nothing.
std::string Indented(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        out += "\n    " + line;
    }
    return out;
}

// The vhci ports in use, by remote bus id, and the host each came from, as `usbip port` shows.
struct PortInUse {
    int port = -1;
    std::string host;
};
std::map<std::string, PortInUse> PortsInUse(const std::string& usbipPort) {
    std::map<std::string, PortInUse> ports;
    std::istringstream lines(usbipPort);
    int port = -1;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Port ", 0) == 0) {
            port = std::stoi(line.substr(5, 2));
        }
        const std::size_t url = line.find("usbip://");
        // A URL ahead of the first "Port " line has no port to belong to and is skipped.
        if (url != std::string::npos && port >= 0) {
            const std::string where = line.substr(url + 8);
            const std::size_t slash = where.find('/');
            // The text after the slash is the key and the text before the first colon the host.
            // Should a bus id occur twice, the later port replaces the earlier one.
            ports[where.substr(slash + 1)] = {port, where.substr(0, where.find(':'))};
        }
    }
    return ports;
}

// The rows of vhci's status file whose port is not free (status 4 is VDEV_ST_NULL).
int VhciPortsNotFree() {
    std::ifstream in(kVhciStatus);
    int busy = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string hub, port, status;
        words >> hub >> port >> status;
        // The hub test drops the heading row. The status is compared as text, so its leading zeros
        // count. If the file can't be opened the loop doesn't run and the result is 0.
        busy += (hub == "hs" || hub == "ss") && status != "004" ? 1 : 0;
    }
    return busy;
}

// At most the first four lines, for a note in the log; the decision about free ports is made by
// VhciPortsNotFree.
std::string VhciStatusHead() {
    std::ifstream in(kVhciStatus);
    std::string text;
    int rows = 0;
    for (std::string line; rows < 4 && std::getline(in, line); ++rows) {
        text += "\n    " + line;
    }
    return text;
}

// Threads of this process in uninterruptible sleep.
int ThreadsInStateD() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            // Skips "." and ".."; the other entries are named by thread ID.
            if (entry->d_name[0] == '.') {
                continue;
            }
            const std::string stat =
                FirstLine(std::string("/proc/self/task/") + entry->d_name + "/stat");
            // The thread's name stands in parentheses and may itself hold spaces or a ')', so the
            // state is looked up after the last one: in "12 (a) b) D 1" it is the letter two
            // places on. A thread that has ended meanwhile gives an empty line and isn't counted.
            const std::size_t paren = stat.rfind(')');
            count += paren != std::string::npos && stat.compare(paren + 2, 1, "D") == 0 ? 1 : 0;
        }
        closedir(dir);
    }
    return count;
}

// Transfers that outlived the bounded wait of the device under the tap; 0 for no tap or a device
// of another type. The count is compared with an earlier reading, so its absolute value doesn't
// matter.
std::uint64_t Timeouts(const std::shared_ptr<TapDevice>& tap) {
    const auto* bounded =
        tap ? dynamic_cast<const vantrel::BoundedHidDevice*>(tap->real().get()) : nullptr;
    return bounded ? bounded->timeouts() : 0;
}

// The count of the meter's last measurement answer (bytes 3..6 of the frame, after the
// report-ID byte), or -1 before any.
long LastCount(const std::shared_ptr<TapDevice>& meter) {
    // Searches from the newest report backwards. r[0] is the report ID, so the command is r[1] and
    // the count starts at r[4].
    const auto last = std::find_if(meter->received.rbegin(), meter->received.rend(),
                                   [](const auto& r) { return r[1] == vantrel::command::Measure; });
    if (last == meter->received.rend()) {
        return -1;
    }
    const auto& r = *last;
    // The lowest byte comes first: 33000 is 0x80E8, so r[4] = 0xE8 and r[5] = 0x80 give 232 + 128
    // * 256 = 33000. The cast keeps the sign of a value with the top bit set.
    return static_cast<std::int32_t>(r[4] | r[5] << 8 | r[6] << 16 | r[7] << 24);
}

// The scenario as one sequence of steps on one bench: each step starts from the plugged state the
// one before left, so they can't be reordered or run singly. A failed Check doesn't end the
// sequence, hence the null tests in the later steps.
class UsbipGuestTest {
  public:
    UsbipGuestTest(const std::string& bench, const std::string& monitor)
        : m_bench({bench, "--verbose", "--serial", std::string("logger=") + kLogger.serial},
                  monitor, GuestBench::WireReports::DataStage, vantrel::kTransferWait,
                  vantrel::vmtest::EmulatorProcess::Kind::Server) {
        // This server's log names an instrument by its bus id, as in "1-2 detached", so the bus
        // ids serve as the bench's names.
        m_bench.loggerName = kLogger.busId;
        m_bench.meterName = kMeter.busId;
        // The bench's shared scenarios unplug and plug the logger through these two hooks, here
        // with the usbip tools. They capture this, so the object must stay where it was
        // constructed.
        m_bench.unplugLogger = [this] { return detach(kLogger); };
        m_bench.plugLogger = [this] { return attach(kLogger); };
    }

    // The server has to listen before the first usbip command. The instruments are listed and the
    // service started before any is attached, so each attach is seen as an arrival. The log is
    // searched for errors after finish(), when the steps are over.
    void run() {
        Check(m_bench.emulator().waitForLine("listening on 127.0.0.1:3240", 0, 10000),
              "vantrel-usbip-bench listens on 127.0.0.1:3240");
        list();
        m_bench.startService();
        attachAll();
        drive();
        refusedSecondImport();
        detachOne();
        serverStoppedMidTransfer();
        m_bench.finish();
        int errors = 0;
        for (const std::string& line : m_bench.emulator().lines()) {
            if (line.find(" error: ") != std::string::npos) {
                Note("server: " + line);
                ++errors;
            }
        }
        Check(errors == 0, "the server logged no error");
    }

  private:
    const vantrel::WindowControls& c() const { return m_bench.c(); }

    // Attaches through the usbip tool and waits for the service's new device. True needs both:
    // exit status 0 and an arrival.
    bool attach(const Instrument& i) {
        m_bench.markPlugged(i.busId);
        // Taken before the command runs, because the device may arrive while usbip is still
        // ending; a count taken afterwards would miss it.
        const std::size_t before = m_bench.tap().arrived.size();
        const Ran ran = Run(std::string("usbip attach -r 127.0.0.1 -b ") + i.busId);
        const std::shared_ptr<TapDevice> device =
            ran.status == 0 ? m_bench.nextArrival(before) : nullptr;
        if (!device) {
            Note(std::string("usbip attach -b ") + i.busId + " exited " +
                 std::to_string(ran.status) + Indented(ran.out));
        }
        // Stored even when null, so a failed attach doesn't leave the tap of an earlier connection
        // behind.
        m_present[i.busId] = device;
        if (&i == &kLogger) {
            m_bench.logger = device;
        } else if (&i == &kMeter) {
            m_bench.meter = device;
        }
        return device != nullptr;
    }

    // usbip detach wants the local vhci port, not the remote bus id, so the port is looked up
    // first. False if the instrument isn't attached or the tool fails.
    bool detach(const Instrument& i) {
        const auto ports = PortsInUse(Run("usbip port").out);
        const auto port = ports.find(i.busId);
        return port != ports.end() &&
               Run("usbip detach -p " + std::to_string(port->second.port)).status == 0;
    }

    // `usbip list -r` shows the offered instruments with their IDs and classes.
    void list() {
        const Ran ran = Run("usbip list -r 127.0.0.1");
        Note("usbip list -r 127.0.0.1:" + Indented(ran.out));
        bool all = ran.status == 0;
        for (const Instrument& i : kInstruments) {
            const std::size_t at = ran.out.find(std::string(i.busId) + ": ");
            // An entry runs to the next blank line. For the last one find may give npos; end - at
            // is then larger than the rest of the text, and substr stops at its end.
            const std::size_t end = at == std::string::npos ? at : ran.out.find("\n\n", at);
            const std::string entry = at == std::string::npos ? "" : ran.out.substr(at, end - at);
            // One missing entry makes the whole check fail: its text is empty and no find succeeds
            // in it.
            all = all && entry.find("(20a0:4173)") != std::string::npos &&
                  entry.find("(00/00/00)") != std::string::npos &&
                  entry.find("0 - ") != std::string::npos &&
                  entry.find("(03/00/00)") != std::string::npos;
        }
        Check(all,
              "usbip list -r 127.0.0.1 lists 1-1, 1-2 and 1-3 as 20a0:4173, device class "
              "00/00/00 with one interface of class 03/00/00 (HID)");
    }

    // `usbip attach` of each; the window finds each with its strings; `usbip port` shows them.
    void attachAll() {
        for (const Instrument& i : kInstruments) {
            QElapsedTimer clock;
            clock.start();
            const bool arrived = attach(i);
            Note(std::string("usbip attach -b ") + i.busId +
                 " to the arrival: " + std::to_string(clock.elapsed()) + " ms");
            const std::shared_ptr<TapDevice> device = m_present[i.busId];
            vantrel::hid::HidapiDevice* real = arrived ? Real(device) : nullptr;
            std::string serial;
            if (real != nullptr) {
                // The USB device is two levels above the hid device: hid -> interface -> device.
                const std::string& syspath = real->info().syspath;
                // For a syspath D/I/H/hidraw/hidraw0 the first cut leaves D/I/H, the inner rfind
                // cuts to D/I and the outer one to D, the directory that holds the serial file.
                const std::string hid = syspath.substr(0, syspath.find("/hidraw/"));
                const std::string usb = hid.substr(0, hid.substr(0, hid.rfind('/')).rfind('/'));
                serial = FirstLine(usb + "/serial");
            }
            // The null test comes first: real is set just when the attach succeeded, so the device
            // is dereferenced only when there is one.
            Check(real != nullptr && real->info().usbParent &&
                      device->manufacturerString() == "Vantrel Instruments" &&
                      device->productString() == i.product && serial == i.serial,
                  std::string("usbip attach -b ") + i.busId + ": the service finds " + i.product +
                      " below a USB device with its strings and serial \"" + i.serial + "\"");
        }
        Check(GuestBench::Green(c().QXLogger_Label) && GuestBench::Green(c().QXGenerator_Label) &&
                  GuestBench::Green(c().QXFrequencyMeter_Label),
              "all three labels are green");
        const Ran port = Run("usbip port");
        Note("usbip port:" + Indented(port.out));
        const auto ports = PortsInUse(port.out);
        // Exactly three entries and each of the three bus ids among them: together this rules out
        // any other imported device.
        bool shown = ports.size() == 3;
        for (const Instrument& i : kInstruments) {
            const auto p = ports.find(i.busId);
            shown = shown && p != ports.end() && p->second.host == "127.0.0.1";
        }
        Check(shown,
              "usbip port shows the three ports with remote host 127.0.0.1 and bus ids 1-1, "
              "1-2, 1-3");
    }

    // As in the other USB scenarios: polling, calibration (detached and attached again), and
    // the bench's wiring: the generator's output 1 at the meter's input.
    void drive() {
        // The polling started here also feeds the count check at the end of this step, which reads
        // the meter's answers and sends no request of its own.
        m_bench.pollLoggerAndMeter();
        m_bench.calibration();
        // The calibration has detached and attached the logger, so the tap from attachAll is out
        // of date; the map must follow the bench's current one.
        m_present[kLogger.busId] = m_bench.logger;
        vantrel::Link& link = m_bench.window().program().link();
        // Channel 1 from the generator's timer: prescaler code 1, divider 249: 33 000 Hz.
        const auto kind = vantrel::InstrumentKind::Generator;
        vantrel::CommandFrame frame{
            vantrel::command::Control, link.NextSequence(kind), 0, 0x42, 1, 249, 0, 0};
        // Comes after all other bytes are set, since a later change would leave the checksum
        // wrong.
        vantrel::SetFrameChecksum(frame);
        vantrel::CommandFrame echo{};
        // The write must succeed before the answer is read. echo[5] is the place the divider has
        // in the frame sent, so 249 there shows that the generator answered with this setting.
        Check(link.WriteFrame(kind, frame) && link.ReadFrame(kind, echo) && echo[5] == 249,
              "the generator takes 33 000 Hz on channel 1 through the link");
        const std::shared_ptr<TapDevice> meter = m_bench.meter;
        // Waits because the newest answer may still date from before the new frequency. 32999 to
        // 33001 pass; the -1 for no answer yet is far outside.
        const bool counted =
            meter && PumpUntil([&] { return std::abs(LastCount(meter) - 33000) <= 1; }, 5000);
        Check(counted, "the meter, polled, counts the generator's output 1: " +
                           std::to_string(meter ? LastCount(meter) : -1) + " Hz");
    }

    // A second import of an attached instrument, and one of a bus id not offered, are refused
    // with the status the client tools know; the others go on.
    void refusedSecondImport() {
        const std::pair<const char*, const char*> cases[] = {
            {"1-2", "refused: import of 1-2: attached already"},
            {"1-9", "refused: import of 1-9: no such device"},
        };
        for (const auto& [busId, refusal] : cases) {
            // The log position before the attempt, so a line left by an earlier attach can't be
            // taken for this refusal.
            const std::size_t from = m_bench.emulator().lines().size();
            const Ran ran = Run(std::string("usbip attach -r 127.0.0.1 -b ") + busId);
            Note(std::string("usbip attach -b ") + busId + ": exit " + std::to_string(ran.status) +
                 Indented(ran.out));
            Check(ran.status != 0 && ran.out.find("failed") != std::string::npos,
                  std::string("usbip attach -b ") + busId + " fails, the tool says why");
            const std::string line = m_bench.pumpForLine("127.0.0.1", from, 5000);
            Check(line.find(refusal) != std::string::npos, "the server logs: " + line);
        }
        // More than before + 2 means at least three new answers, so a single one already under way
        // when the refusals ended is not enough.
        const int before = GuestBench::MeasurementAnswers(m_bench.logger);
        Check(PumpUntil([&] { return GuestBench::MeasurementAnswers(m_bench.logger) > before + 2; },
                        5000) &&
                  GuestBench::Green(c().QXGenerator_Label),
              "the others are still served; the generator stays");
    }

    // `usbip detach` of the generator is an unplug.
    void detachOne() {
        // Keeps the generator's tap for waitRemoval, which needs to know whose removal to wait
        // for.
        const std::shared_ptr<TapDevice> generator = m_present[kGenerator.busId];
        const std::size_t from = m_bench.emulator().lines().size();
        QElapsedTimer clock;
        clock.start();
        Check(detach(kGenerator) && generator && m_bench.waitRemoval(generator) &&
                  GuestBench::Red(c().QXGenerator_Label),
              "usbip detach of 1-2: its removal arrives and its label turns red");
        Note("usbip detach of 1-2 to the removal: " + std::to_string(clock.elapsed()) + " ms");
        Check(m_bench.pumpForLine("1-2 detached", from, 5000) == "1-2 detached",
              "the server sees 1-2 detached");
        Check(PortsInUse(Run("usbip port").out).count(kGenerator.busId) == 0 &&
                  GuestBench::Green(c().QXLogger_Label) &&
                  GuestBench::Green(c().QXFrequencyMeter_Label),
              "usbip port no longer lists 1-2; logger and meter stay");
    }

    // The server stopped with transfers in flight (SIGSTOP until one outlives the program's
    // bounded wait, then SIGKILL): an unplug of both, and no kernel state left stuck; then a
    // new server attaches again, and ends cleanly on SIGTERM.
    void serverStoppedMidTransfer() {
        // Own copies of the pointers: attach() below puts new taps into m_bench, while these go on
        // naming the devices that are about to be removed.
        const std::shared_ptr<TapDevice> logger = m_bench.logger;
        const std::shared_ptr<TapDevice> meter = m_bench.meter;
        if (!logger || !meter) {
            return;
        }
        const std::uint64_t before = Timeouts(logger) + Timeouts(meter);
        const int failedBefore = logger->failedGets + meter->failedGets;
        // A stopped process keeps its TCP connections open, so requests stay unanswered instead of
        // failing at once. That lets a transfer run into the bounded wait; SIGKILL then ends the
        // process even though it is stopped.
        m_bench.emulator().signal(SIGSTOP);
        Check(PumpUntil([&] { return Timeouts(logger) + Timeouts(meter) > before; }, 5000),
              "with the server stopped, a transfer is in flight");
        QElapsedTimer clock;
        clock.start();
        m_bench.emulator().signal(SIGKILL);
        Check(m_bench.emulator().waitExit(5000), "the server is gone");
        Check(m_bench.waitRemoval(logger) && m_bench.waitRemoval(meter) &&
                  GuestBench::Red(c().QXLogger_Label) &&
                  GuestBench::Red(c().QXFrequencyMeter_Label),
              "the server killed mid-transfer: both removals arrive, both labels red");
        Note("server killed mid-transfer: both removals " + std::to_string(clock.elapsed()) +
             " ms after the kill; " +
             std::to_string(logger->failedGets + meter->failedGets - failedBefore) +
             " gets failed");
        // Both conditions must hold at the same moment. They get up to ten seconds, as the kernel
        // may still be releasing ports after the removals have been reported.
        const bool cleared = PumpUntil(
            [] { return vantrel::vmtest::HidrawNodes() == 0 && VhciPortsNotFree() == 0; }, 10000);
        Note("vhci status after the kill (first rows):" + VhciStatusHead());
        Check(cleared && PortsInUse(Run("usbip port").out).empty() && ThreadsInStateD() == 0,
              "no stuck kernel state: no hidraw node, every vhci port free, usbip port empty, no "
              "thread in uninterruptible sleep");

        m_bench.restartEmulator();
        Check(m_bench.emulator().waitForLine("listening on 127.0.0.1:3240", 0, 10000),
              "a new server listens on 127.0.0.1:3240 at once");
        // If the logger fails, the meter isn't tried. On success attach() has put the new taps
        // into m_bench, and the checks below use those.
        const bool again = attach(kLogger) && attach(kMeter);
        const int answers = again ? GuestBench::MeasurementAnswers(m_bench.logger) : 0;
        Check(again &&
                  PumpUntil(
                      [&] { return GuestBench::MeasurementAnswers(m_bench.logger) > answers + 2; },
                      5000) &&
                  GuestBench::Green(c().QXLogger_Label) &&
                  GuestBench::Green(c().QXFrequencyMeter_Label),
              "attached again to the new server, logger and meter arrive and are polled");
        // Taken before the signal, so that "stopped" is found even if the server writes it before
        // the search starts.
        const std::size_t from = m_bench.emulator().lines().size();
        m_bench.emulator().signal(SIGTERM);
        Check(m_bench.emulator().waitExit(5000) && m_bench.waitRemoval(m_bench.logger) &&
                  m_bench.waitRemoval(m_bench.meter) &&
                  m_bench.pumpForLine("stopped", from, 1000) == "stopped",
              "SIGTERM: the server unplugs both, says \"stopped\" and ends");
        Check(PumpUntil([] { return VhciPortsNotFree() == 0; }, 10000), "every vhci port free");
    }

    GuestBench m_bench;
    // The tap of the last attach by bus id, null if that attach failed. An entry stays after a
    // detach, so being in the map doesn't mean being plugged.
    std::map<std::string, std::shared_ptr<TapDevice>> m_present;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BENCH kernel|udev\n", argv[0]);
        return 2;
    }
    // Must exist before the test, whose bench creates the program's window, and must outlive it.
    QApplication app(argc, argv);
    {
        // The inner scope destroys the test, and with it the bench, before FinishGuest gives the
        // exit code and before the QApplication goes.
        UsbipGuestTest test(argv[1], argv[2]);
        test.run();
    }
    return vantrel::vmtest::FinishGuest();
}
