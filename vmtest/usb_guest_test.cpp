// vantrel-vmtest-usb-guest: the real HID service and the window (offscreen) against instruments
// emulated as USB devices over USB/IP, so that the kernel's whole USB stack (vhci-hcd, usbcore,
// usbhid) lies between them. Runs as a test of the VM's init; output and exit code as
// guest_bench.h says.
//
//   vantrel-vmtest-usb-guest EMULATOR MONITOR
//
// EMULATOR is the path of vantrel-usbip-emulator; MONITOR ("kernel" or "udev") the monitor the
// service is expected to choose. With "udev" the udev rule of the package is checked as well.
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/bounded_hid_device.h"
#include "vmtest/guest_bench.h"

namespace {

using vantrel::vmtest::Check;
using vantrel::vmtest::GuestBench;
using vantrel::vmtest::HidrawNodes;
using vantrel::vmtest::kArrivalMs;
using vantrel::vmtest::Note;
using vantrel::vmtest::PumpFor;
using vantrel::vmtest::PumpUntil;
using vantrel::vmtest::Real;
using vantrel::vmtest::TapDevice;

struct Instrument {
    const char* name;
    const char* kind;
    const char* product;
};
const std::array<Instrument, 3> kInstruments = {{{"L0", "logger", "QXLogger"},
                                                 {"G0", "generator", "QXGenerator"},
                                                 {"F0", "meter", "QXFrequencyMeter"}}};

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The output of a command, or empty when it can't be run.
std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        pclose(pipe);
    }
    return out;
}

// The TAGS property udev recorded for a device node.
std::string UdevTags(const std::string& devnode) {
    const std::string properties = Run("udevadm info --query=property --name=" + devnode);
    const std::size_t at = properties.find("\nTAGS=");
    if (at == std::string::npos) {
        return properties.rfind("TAGS=", 0) == 0 ? properties.substr(5, properties.find('\n') - 5)
                                                 : "";
    }
    const std::size_t from = at + 6;
    return properties.substr(from, properties.find('\n', from) - from);
}

class UsbGuestTest {
  public:
    UsbGuestTest(const std::string& emulator, const std::string& monitor)
        : m_bench({emulator}, monitor, GuestBench::WireReports::DataStage, vantrel::kTransferWait),
          m_udev(monitor == "udev") {}

    void run() {
        presentBeforeStart();
        udevRule();
        unplugAll();
        everyOrderWhileRunning();
        pollAndCalibrate();
        stalledRequest();
        lateAnswer();
        unplugInFlight();
        wedgedLogger();
        m_bench.finish();
    }

  private:
    const vantrel::WindowControls& c() const { return m_bench.c(); }
    vantrel::Label* label(const Instrument& i) const {
        const std::string kind = i.kind;
        return kind == "logger"      ? c().QXLogger_Label
               : kind == "generator" ? c().QXGenerator_Label
                                     : c().QXFrequencyMeter_Label;
    }
    // The labels of exactly the instruments in `present` are green, the others red.
    bool labelsShow(const std::vector<const Instrument*>& present) const {
        for (const Instrument& i : kInstruments) {
            const bool in = std::find(present.begin(), present.end(), &i) != present.end();
            if (in ? !GuestBench::Green(label(i)) : !GuestBench::Red(label(i))) {
                return false;
            }
        }
        return true;
    }

    // Plugs `i` and waits for its arrival; the time from the command to the arrival is noted.
    std::shared_ptr<TapDevice> plugAndArrive(const Instrument& i, const std::string& option = "",
                                             int timeoutMs = kArrivalMs) {
        const std::size_t before = m_bench.tap().arrived.size();
        QElapsedTimer clock;
        clock.start();
        if (!m_bench.plug(i.name, i.kind, option, true)) {
            Check(false, std::string("emulator plugged ") + i.name);
            return nullptr;
        }
        std::shared_ptr<TapDevice> device = m_bench.nextArrival(before, timeoutMs);
        m_arrivalMs.push_back(static_cast<int>(clock.elapsed()));
        m_present[i.name] = device;
        return device;
    }

    bool unplugAndLeave(const Instrument& i) {
        const std::shared_ptr<TapDevice> device = m_present[i.name];
        QElapsedTimer clock;
        clock.start();
        const bool ok = m_bench.unplug(i.name, true) && device && m_bench.waitRemoval(device);
        m_removalMs.push_back(static_cast<int>(clock.elapsed()));
        m_present.erase(i.name);
        return ok;
    }

    // 1. Three instruments plugged in before the service starts arrive once the event loop
    // runs, each with the strings of its USB string descriptors.
    void presentBeforeStart() {
        for (const Instrument& i : kInstruments) {
            Check(m_bench.plug(i.name, i.kind), std::string("emulator plugged ") + i.name);
        }
        Check(PumpUntil([] { return HidrawNodes() >= 3; }, kArrivalMs),
              "the kernel made three hidraw nodes");
        m_bench.startService();
        Check(labelsShow({}), "every label is red before the event loop runs");
        Check(PumpUntil([&] { return m_bench.tap().arrived.size() >= 3; }, kArrivalMs),
              "the three instruments arrive once the event loop runs");
        std::vector<const Instrument*> all;
        for (const Instrument& i : kInstruments) {
            all.push_back(&i);
            for (const auto& device : m_bench.tap().arrived) {
                if (device->productString() == i.product) {
                    m_present[i.name] = device;
                }
            }
            identity(i);
        }
        Check(labelsShow(all), "all three labels are green");
    }

    // What the service reports of `i`, and where its strings came from.
    void identity(const Instrument& i) {
        const std::shared_ptr<TapDevice> device = m_present[i.name];
        vantrel::hid::HidapiDevice* real = device ? Real(device) : nullptr;
        if (real == nullptr) {
            Check(false, std::string(i.name) + " arrived as a hidraw node of the service");
            return;
        }
        const auto& info = real->info();
        // The USB device is two levels above the hid device: hid -> interface -> device.
        const std::string hidDevice = info.syspath.substr(0, info.syspath.find("/hidraw/"));
        const std::string interface = hidDevice.substr(0, hidDevice.rfind('/'));
        const std::string usbParent = interface.substr(0, interface.rfind('/'));
        Note(std::string(i.name) + ": " + info.devnode + " below " + usbParent + " (USB " +
             FirstLine(usbParent + "/idVendor") + ":" + FirstLine(usbParent + "/idProduct") +
             ", speed " + FirstLine(usbParent + "/speed") + ", serial \"" +
             FirstLine(usbParent + "/serial") + "\"), HID_NAME \"" + info.hidName + "\"");
        Note(std::string(i.name) + " strings from the USB string descriptors: manufacturer \"" +
             device->manufacturerString() + "\", product \"" + device->productString() + "\"");
        Check(info.usbParent && device->manufacturerString() == "Vantrel Instruments" &&
                  device->productString() == i.product &&
                  FirstLine(usbParent + "/product") == i.product,
              std::string(i.name) +
                  ": below a USB device, the strings are read from its string descriptors");
        Check(info.ids.bus == 3 && device->vendorId() == 0x20A0 && device->productId() == 0x4173,
              std::string(i.name) + ": bus USB, IDs 20a0:4173");
    }

    // 2. The package's udev rule tags the instruments' nodes, not another vendor's.
    void udevRule() {
        if (!m_udev) {
            Note("no udev daemon: the udev rule is checked in the pass with systemd-udevd");
            return;
        }
        for (const Instrument& i : kInstruments) {
            const auto device = m_present[i.name];
            vantrel::hid::HidapiDevice* real = device ? Real(device) : nullptr;
            const std::string node = real ? real->info().devnode : "";
            const std::string tags = node.empty() ? "" : UdevTags(node);
            Note(std::string(i.name).append(" ").append(node).append(" TAGS=").append(tags));
            Check(tags.find(":uaccess:") != std::string::npos,
                  std::string(i.name) + ": udevadm info shows the uaccess tag");
        }
        const Instrument other{"X0", "logger", "QXLogger"};
        const std::shared_ptr<TapDevice> x = plugAndArrive(other, "vendor=1209");
        vantrel::hid::HidapiDevice* real = x ? Real(x) : nullptr;
        Check(real != nullptr && x->vendorId() == 0x1209,
              "a device of vendor 1209 arrives at the service");
        if (real != nullptr) {
            const std::string tags = UdevTags(real->info().devnode);
            Note("X0 " + real->info().devnode + " TAGS=" + tags);
            Check(tags.find("uaccess") == std::string::npos,
                  "the node of another vendor does not get the uaccess tag");
        }
        std::vector<const Instrument*> all;
        all.reserve(kInstruments.size());
        for (const Instrument& i : kInstruments) {
            all.push_back(&i);
        }
        Check(labelsShow(all), "another vendor's device changes no label");
        Check(m_bench.unplug("X0") && x && m_bench.waitRemoval(x), "X0 unplugged");
    }

    void unplugAll() {
        for (const Instrument& i : kInstruments) {
            Check(unplugAndLeave(i), std::string(i.name) + " unplugged, its removal arrives");
        }
        Check(labelsShow({}), "with all three unplugged every label is red");
    }

    // 3. Plugged in while the program runs, in every order: after each plug exactly the labels
    // of the instruments plugged are green; unplugged again, red.
    void everyOrderWhileRunning() {
        std::array<int, 3> order = {0, 1, 2};
        int orders = 0;
        bool allRight = true;
        do {
            std::vector<const Instrument*> present;
            std::string sequence;
            for (const int k : order) {
                const Instrument& i = kInstruments[static_cast<std::size_t>(k)];
                sequence += std::string(sequence.empty() ? "" : ", ") + i.name;
                const auto device = plugAndArrive(i);
                present.push_back(&i);
                const bool right =
                    device && device->productString() == i.product && labelsShow(present);
                allRight = allRight && right;
                if (!right) {
                    Check(false, "plugging " + sequence + ": " + i.name + " arrives, labels right");
                }
            }
            for (const int k : order) {
                const Instrument& i = kInstruments[static_cast<std::size_t>(k)];
                present.erase(std::find(present.begin(), present.end(), &i));
                const bool right = unplugAndLeave(i) && labelsShow(present);
                allRight = allRight && right;
                if (!right) {
                    Check(false, std::string("unplugging ") + i.name + " after " + sequence +
                                     ": removal arrives, labels right");
                }
            }
            ++orders;
        } while (std::next_permutation(order.begin(), order.end()));
        Check(allRight && orders == 6,
              "in all 6 orders of plugging while running the right labels turn green, and red "
              "when unplugged");
        const auto [fastest, slowest] = std::minmax_element(m_arrivalMs.begin(), m_arrivalMs.end());
        const auto [quickest, longest] =
            std::minmax_element(m_removalMs.begin(), m_removalMs.end());
        if (fastest != m_arrivalMs.end() && quickest != m_removalMs.end()) {
            Note("plug command to arrival: " + std::to_string(*fastest) + ".." +
                 std::to_string(*slowest) + " ms over " + std::to_string(m_arrivalMs.size()) +
                 " plugs; unplug command to removal: " + std::to_string(*quickest) + ".." +
                 std::to_string(*longest) + " ms");
        }
    }

    // 4. A second of polling of logger and meter, then the calibration exchanges.
    void pollAndCalibrate() {
        m_bench.logger = plugAndArrive(kInstruments[0]);
        m_bench.meter = plugAndArrive(kInstruments[2]);
        Check(m_bench.logger && m_bench.meter, "L0 and F0 plugged in for polling");
        m_bench.pollLoggerAndMeter();
        m_bench.calibration();
        m_present["L0"] = m_bench.logger;
    }

    // 5. A GET_REPORT answered with STALL is one failed transfer: the instrument stays, and the
    // next poll gets through.
    void stalledRequest() {
        const std::shared_ptr<TapDevice> logger = m_bench.logger;
        vantrel::hid::HidapiDevice* real = logger ? Real(logger) : nullptr;
        if (real == nullptr) {
            return;
        }
        const int failedBefore = logger->failedGets;
        const auto* bounded = dynamic_cast<const vantrel::BoundedHidDevice*>(logger->real().get());
        const std::uint64_t timeoutsBefore = bounded ? bounded->timeouts() : 0;
        const std::size_t from = m_bench.emulator().lines().size();
        Check(m_bench.hook("stall", "L0"), "the emulator stalls L0's next GET_REPORT");
        Check(!m_bench.pumpForLine("L0 get-stalled", from, 5000).empty(),
              "a GET_REPORT of L0 is stalled");
        // The failed get comes back at once; what hidapi said is taken right then (Real() again:
        // the hidraw device may be read once its worker is idle).
        int result = 0;
        std::string error;
        PumpUntil(
            [&] {
                if (logger->failedGets == failedBefore) {
                    return false;
                }
                vantrel::hid::HidapiDevice* now = Real(logger);
                result = now->lastGetResult();
                error = now->lastError();
                return true;
            },
            5000);
        const int answersBefore = GuestBench::MeasurementAnswers(logger);
        PumpFor(500);
        Note("a stalled GET_REPORT: get returned " + std::to_string(result) + " (\"" + error +
             "\") after " + std::to_string(logger->lastFailedGetMs) + " ms");
        // A transfer that outlived the bounded wait under emulation is another matter.
        const std::uint64_t late = bounded ? bounded->timeouts() - timeoutsBefore : 0;
        Check(static_cast<std::uint64_t>(logger->failedGets - failedBefore) == late + 1,
              "exactly one transfer failed by the stall");
        Check(error.find("Broken pipe") != std::string::npos,
              "the failure is EPIPE (\"Broken pipe\")");
        Check(GuestBench::MeasurementAnswers(logger) > answersBefore &&
                  GuestBench::Green(c().QXLogger_Label) &&
                  std::find(m_bench.tap().removed.begin(), m_bench.tap().removed.end(), logger) ==
                      m_bench.tap().removed.end(),
              "after the stall the logger is still there, green, and polled again");
        m_bench.compareExchanges("L0", logger);
    }

    // 5b. A GET_REPORT answered 300 ms late: the program's get gives up after its bounded wait,
    // the answer that comes later is dropped, and the logger is polled again afterwards.
    void lateAnswer() {
        const std::shared_ptr<TapDevice> logger = m_bench.logger;
        const auto* bounded =
            logger ? dynamic_cast<const vantrel::BoundedHidDevice*>(logger->real().get()) : nullptr;
        if (bounded == nullptr) {
            Check(false, "the logger is served behind a bounded-wait worker");
            return;
        }
        const std::uint64_t timeoutsBefore = bounded->timeouts();
        const std::size_t from = m_bench.emulator().lines().size();
        Check(m_bench.hook("late", "L0", "300"), "the emulator answers L0's next get 300 ms late");
        Check(!m_bench.pumpForLine("L0 get-late", from, 5000).empty(), "a get of L0 is late");
        const std::string answer = m_bench.pumpForLine("L0 get ", from, 5000);
        const int answersBefore = GuestBench::MeasurementAnswers(logger);
        PumpFor(500);
        Note("an answer 300 ms late: " + std::to_string(bounded->timeouts() - timeoutsBefore) +
             " transfer outlived the bounded wait; the longest get took " +
             std::to_string(logger->longestGetMs) + " ms");
        Check(!answer.empty() && bounded->timeouts() == timeoutsBefore + 1,
              "the late answer came over the wire after the program's get had given up");
        Check(GuestBench::MeasurementAnswers(logger) > answersBefore &&
                  GuestBench::Green(c().QXLogger_Label),
              "after the late answer the logger is polled again, still green");
        m_bench.compareExchanges("L0", logger);
    }

    // 6. Unplugged with a transfer in flight: the emulator detaches the meter the moment its
    // next GET_REPORT arrives. The label turns red, nothing crashes, and the next plug works.
    void unplugInFlight() {
        const std::shared_ptr<TapDevice> meter = m_bench.meter;
        if (!meter) {
            return;
        }
        const int failedBefore = meter->failedGets;
        const std::size_t from = m_bench.emulator().lines().size();
        Check(m_bench.hook("unplug-on-get", "F0"), "the emulator will unplug F0 at its next get");
        QElapsedTimer clock;
        clock.start();
        Check(!m_bench.pumpForLine("F0 unplugged", from, kArrivalMs).empty(),
              "F0 is unplugged with a GET_REPORT in flight");
        Check(m_bench.waitRemoval(meter) && GuestBench::Red(c().QXFrequencyMeter_Label),
              "the meter's removal arrives and turns its label red");
        Note("unplugged in flight: the get in flight failed after " +
             std::to_string(meter->longestFailedGetMs) + " ms, the removal came " +
             std::to_string(clock.elapsed()) + " ms after the hook was set; " +
             std::to_string(meter->failedGets - failedBefore) + " failed gets");
        Check(meter->failedGets > failedBefore, "the transfer in flight failed");
        m_present.erase("F0");
        const auto again = plugAndArrive(kInstruments[2]);
        const int answersBefore = again ? GuestBench::MeasurementAnswers(again) : 0;
        PumpFor(500);
        Check(again && GuestBench::Green(c().QXFrequencyMeter_Label) &&
                  GuestBench::MeasurementAnswers(again) > answersBefore,
              "plugged in again, the meter arrives, turns green and is polled");
        m_bench.meter = again;
    }

    // 7. A wedged logger: the emulator holds its GET_REPORTs, and the kernel fails each after its
    // control time-out and unlinks it. Meanwhile the meter keeps being polled and the window's
    // thread is never kept from its event loop for 100 ms or more; the logger stays plugged and
    // recovers once the emulator answers again.
    void wedgedLogger() {
        const std::shared_ptr<TapDevice> logger = m_bench.logger;
        const std::shared_ptr<TapDevice> meter = m_bench.meter;
        if (!logger || !meter) {
            return;
        }
        const std::size_t from = m_bench.emulator().lines().size();
        const int meterBefore = GuestBench::MeasurementAnswers(meter);
        const int failedBefore = logger->failedGets;
        logger->longestGetMs = 0;
        Check(m_bench.hook("hold", "L0"), "the emulator holds L0's GET_REPORTs");
        QElapsedTimer clock;
        clock.start();
        vantrel::vmtest::LatencyProbe probe;
        const std::string unlinked = m_bench.pumpForLine("L0 unlinked ", from, kArrivalMs);
        const qint64 hangMs = clock.elapsed();
        const int unlinkMs = unlinked.empty() ? -1 : std::stoi(unlinked.substr(12));
        const int meterAnswers = GuestBench::MeasurementAnswers(meter) - meterBefore;
        const int failed = logger->failedGets - failedBefore;
        const bool green = GuestBench::Green(c().QXLogger_Label);
        Note("wedged logger: the kernel unlinked a held GET_REPORT " + std::to_string(unlinkMs) +
             " ms after its submit; in the " + std::to_string(hangMs) + " ms of the hang " +
             std::to_string(failed) + " logger gets failed (the longest get took " +
             std::to_string(logger->longestGetMs) + " ms) and the meter gave " +
             std::to_string(meterAnswers) + " answers; longest gap of the 5 ms probe " +
             std::to_string(probe.longestGapMs()) + " ms over " + std::to_string(probe.runs()) +
             " runs");
        Check(unlinkMs >= 4500 && unlinkMs <= 15000,
              "the kernel gives up on a held GET_REPORT after its control time-out, about 5 s");
        Check(meterAnswers >= hangMs / 200,
              "the meter keeps being polled while the logger hangs (" +
                  std::to_string(meterAnswers) + " answers)");
        Check(probe.longestGapMs() < 100 && logger->longestGetMs < 100,
              "the window's thread never stalls for 100 ms or more (longest gap " +
                  std::to_string(probe.longestGapMs()) + " ms, longest get " +
                  std::to_string(logger->longestGetMs) + " ms)");
        Check(failed > 0 && green, "the wedged logger's transfers fail; it stays plugged, green");

        // Creating, opening and closing a hidraw node, and removing it, each wait in the kernel
        // for the logger's ioctl in flight (up to its 5-s time-out each). The window's thread
        // must not wait with them; it does the arrival's and the removal's own work meanwhile,
        // which under emulation may take tens of milliseconds, so the bound here is the one that
        // tells the two apart.
        vantrel::vmtest::LatencyProbe plugProbe;
        QElapsedTimer plugging;
        plugging.start();
        const std::shared_ptr<TapDevice> generator =
            plugAndArrive(kInstruments[1], "", 4 * kArrivalMs);
        const qint64 arrivalMs = plugging.elapsed();
        plugging.restart();
        const bool left = generator && unplugAndLeave(kInstruments[1]);
        Note("while the logger hangs: the generator arrived " + std::to_string(arrivalMs) +
             " ms after its plug and left " + std::to_string(plugging.elapsed()) +
             " ms after its unplug; longest gap of the probe " +
             std::to_string(plugProbe.longestGapMs()) + " ms");
        Check(generator && left && GuestBench::Red(c().QXGenerator_Label),
              "while the logger hangs the generator arrives and leaves");
        Check(plugProbe.longestGapMs() < 1000,
              "the window's thread does not wait for the kernel's hidraw lock while the "
              "generator arrives and leaves");

        const int answersBefore = GuestBench::MeasurementAnswers(logger);
        Check(m_bench.hook("release", "L0"), "the emulator answers L0 again");
        Check(PumpUntil([&] { return GuestBench::MeasurementAnswers(logger) >= answersBefore + 3; },
                        kArrivalMs),
              "the logger recovers: its measurement answers come again");
        Check(GuestBench::Green(c().QXLogger_Label) &&
                  std::find(m_bench.tap().removed.begin(), m_bench.tap().removed.end(), logger) ==
                      m_bench.tap().removed.end(),
              "the logger was never removed");
    }

    GuestBench m_bench;
    bool m_udev;
    std::map<std::string, std::shared_ptr<TapDevice>> m_present;
    std::vector<int> m_arrivalMs, m_removalMs;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s EMULATOR kernel|udev\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    {
        UsbGuestTest test(argv[1], argv[2]);
        test.run();
    }
    return vantrel::vmtest::FinishGuest();
}
