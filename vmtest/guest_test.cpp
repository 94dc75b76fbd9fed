// vantrel-vmtest-guest: the real HID service and the window (offscreen) against instruments
// emulated over uhid, on a real kernel. Runs as the test of the VM's init; prints one line per
// check and a closing "N passed, N failed" line; the exit code is 0 only when every check passed.
//
//   vantrel-vmtest-guest EMULATOR MONITOR
//
// EMULATOR is the path of vantrel-uhid-emulator; MONITOR ("kernel" or "udev") is the monitor the
// service is expected to choose, by whether a udev daemon runs. Each scenario waits for what it
// expects with a bound (generous, the VM runs without hardware acceleration) and fails when the
// bound is hit.
#include <dirent.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/hid/hidapi_controller.h"
#include "app/hid/hidapi_device.h"
#include "app/window/ostrel.h"
#include "controls/window_controls.h"
#include "link/command_frame.h"
#include "link/link.h"
#include "program/program.h"
#include "vmtest/emulator_process.h"
#include "vmtest/tap_controller.h"

namespace {

using vantrel::Color;
using vantrel::CommandFrame;
using vantrel::HidFeatureReport;
using vantrel::InstrumentKind;
using vantrel::hid::HidapiDevice;
using vantrel::vmtest::EmulatorProcess;
using vantrel::vmtest::TapController;
using vantrel::vmtest::TapDevice;

constexpr int kArrivalMs = 20000;  // a uhid device to a reported arrival, under emulation
constexpr int kLineMs = 10000;

int g_passed = 0;
int g_failed = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    std::fflush(stdout);
    (ok ? g_passed : g_failed)++;
}

void Note(const std::string& text) {
    std::printf("NOTE: %s\n", text.c_str());
    std::fflush(stdout);
}

// Runs the event loop until `done` holds, at most `timeoutMs`; true when it holds.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // so that a wait for more events ends now and then
    wake.start(20);
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

int HidrawNodes() {
    int count = 0;
    if (DIR* dir = opendir("/sys/class/hidraw")) {
        while (dirent* entry = readdir(dir)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(dir);
    }
    return count;
}

HidapiDevice* Real(const std::shared_ptr<TapDevice>& tap) {
    return dynamic_cast<HidapiDevice*>(tap->real().get());
}

class GuestTest {
  public:
    GuestTest(const std::string& emulator, std::string monitor)
        : m_expectedMonitor(std::move(monitor)),
          m_emulator(emulator),
          m_tap(m_service),
          m_window(m_tap) {
        m_window.show();
    }

    int run() {
        presentBeforeStart();
        pollLoggerAndMeter();
        calibration();
        vanishedTransfers();
        shortReplies();
        secondLogger();
        generatorGetsNothing();
        for (const std::string& fault : m_tap.faults) {
            Check(false, "service bookkeeping: " + fault);
        }
        for (const std::string& error : m_emulator.errors()) {
            Check(false, "emulator: " + error);
        }
        return g_failed == 0 ? 0 : 1;
    }

  private:
    const vantrel::WindowControls& c() const { return m_window.controls(); }
    static bool Green(vantrel::Label* label) {
        return label->fontColor() == vantrel::colors::Green;
    }
    static bool Red(vantrel::Label* label) { return label->fontColor() == vantrel::colors::Red; }

    bool plug(const std::string& name, const std::string& kind, const std::string& option = "") {
        const std::size_t from = m_emulator.command("plug " + name + " " + kind + " " + option);
        return m_emulator.waitForLine(name + " plugged", from, kLineMs);
    }
    bool unplug(const std::string& name) {
        const std::size_t from = m_emulator.command("unplug " + name);
        return m_emulator.waitForLine(name + " unplugged", from, kLineMs);
    }
    // Waits for the next arrival after `before` arrivals; null when none came in time.
    std::shared_ptr<TapDevice> nextArrival(std::size_t before) {
        if (!PumpUntil([&] { return m_tap.arrived.size() > before; }, kArrivalMs)) {
            return nullptr;
        }
        return m_tap.arrived[before];
    }
    bool waitRemoval(const std::shared_ptr<TapDevice>& tap) {
        return PumpUntil(
            [&] {
                for (const auto& r : m_tap.removed) {
                    if (r == tap) {
                        return true;
                    }
                }
                return false;
            },
            kArrivalMs);
    }

    // What the service delivered from the device equals, report by report, what the emulator
    // answered for `name`.
    void compareExchanges(const std::string& name, const std::shared_ptr<TapDevice>& tap) {
        m_emulator.readAvailable();
        const auto gets = m_emulator.exchanges(name, "get");
        const auto sets = m_emulator.exchanges(name, "set");
        bool same = gets.size() == tap->received.size();
        for (std::size_t i = 0; same && i < gets.size(); ++i) {
            same = std::equal(gets[i].begin(), gets[i].end(), tap->received[i].begin(),
                              tap->received[i].end());
        }
        Check(same, name + ": the " + std::to_string(tap->received.size()) +
                        " reports the service got equal the emulator's " +
                        std::to_string(gets.size()) + " answers");
        bool sameSets = sets.size() == tap->sent.size();
        for (std::size_t i = 0; sameSets && i < sets.size(); ++i) {
            sameSets = std::equal(sets[i].begin(), sets[i].end(), tap->sent[i].begin(),
                                  tap->sent[i].end());
        }
        Check(sameSets, name + ": the " + std::to_string(tap->sent.size()) +
                            " reports the service sent reached the emulator as 9 bytes each");
    }

    int measurementAnswers(const std::shared_ptr<TapDevice>& tap) const {
        int count = 0;
        for (const HidFeatureReport& r : tap->received) {
            count += (r[0] == 0 && r[1] == vantrel::command::Measure) ? 1 : 0;
        }
        return count;
    }

    // 1. An instrument plugged in before the service starts arrives once the event loop runs.
    void presentBeforeStart() {
        Check(plug("L0", "logger"), "emulator created logger L0");
        Check(PumpUntil([] { return HidrawNodes() >= 1; }, kArrivalMs),
              "the kernel made a hidraw node for L0");
        m_service.start();
        const vantrel::hid::MonitorSource source = m_service.monitorSource();
        const std::string monitor = source == vantrel::hid::MonitorSource::Kernel ? "kernel"
                                    : source == vantrel::hid::MonitorSource::Udev ? "udev"
                                                                                  : "none";
        Check(monitor == m_expectedMonitor, "the service listens to the " + monitor + " monitor");
        Check(m_tap.arrived.empty() && Red(c().QXLogger_Label),
              "nothing arrives before the event loop runs; the logger label is red");
        m_logger = nextArrival(0);
        Check(m_logger != nullptr, "L0 arrives once the event loop runs");
        if (!m_logger) {
            return;
        }
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04x:%04x", m_logger->vendorId(), m_logger->productId());
        Note("L0 strings: manufacturer \"" + m_logger->manufacturerString() + "\", product \"" +
             m_logger->productString() + "\", IDs " + ids);
        Check(m_logger->manufacturerString() == "Vantrel Instruments" &&
                  m_logger->productString() == "QXLogger",
              "the strings of a device without USB parent come from its HID name");
        Check(m_logger->vendorId() == 0x20A0 && m_logger->productId() == 0x4173,
              "IDs 20a0:4173 from HID_ID");
        Check(Green(c().QXLogger_Label), "the logger label turns green");
        PumpFor(300);
        Check(m_tap.arrived.size() == 1, "L0 arrived exactly once");
    }

    // 2. Logger and meter polled for a second deliver the bytes the emulator sent.
    void pollLoggerAndMeter() {
        if (!m_logger) {
            return;
        }
        Check(plug("F0", "meter"), "emulator created meter F0 while running");
        const std::size_t before = m_tap.arrived.size();
        m_meter = nextArrival(before);
        Check(m_meter != nullptr && m_meter->productString() == "QXFrequencyMeter",
              "F0 arrives while the event loop runs");
        Check(Green(c().QXFrequencyMeter_Label) && Green(c().QXLogger_Label),
              "the meter label turns green; the logger's stays green");
        const int loggerBefore = measurementAnswers(m_logger);
        PumpFor(1000);
        const int loggerAnswers = measurementAnswers(m_logger) - loggerBefore;
        const int meterAnswers = m_meter ? measurementAnswers(m_meter) : 0;
        Note("in one second: " + std::to_string(loggerAnswers) + " logger and " +
             std::to_string(meterAnswers) + " meter measurement answers");
        Check(loggerAnswers >= 2 && meterAnswers >= 2,
              "both instruments deliver measurement answers while polled");
        if (HidapiDevice* real = Real(m_logger)) {
            Note("get feature report returned " + std::to_string(real->lastGetResult()) +
                 " bytes on the real kernel");
            Check(real->lastGetResult() == 9, "a get of report 0 returns 9 bytes");
        }
        compareExchanges("L0", m_logger);
        if (m_meter) {
            compareExchanges("F0", m_meter);
        }
    }

    // Writes one coefficient byte with command 6 and reads it back with command 5 through the
    // link, the way the calibration does.
    bool exchangeCoefficientByte(InstrumentKind kind, std::uint8_t address, std::uint8_t value) {
        vantrel::Link& link = m_window.program().link();
        CommandFrame write{vantrel::command::CoefficientWrite,
                           link.NextSequence(kind),
                           address,
                           0,
                           value,
                           0,
                           0,
                           0};
        vantrel::SetFrameChecksum(write);
        CommandFrame answer{};
        if (!link.WriteFrame(kind, write) || !link.ReadFrame(kind, answer) || answer[4] != value) {
            return false;
        }
        CommandFrame read{
            vantrel::command::CoefficientRead, link.NextSequence(kind), address, 0, 0, 0, 0, 0};
        vantrel::SetFrameChecksum(read);
        return link.WriteFrame(kind, read) && link.ReadFrame(kind, answer) &&
               answer[0] == vantrel::command::CoefficientRead && answer[2] == address &&
               answer[4] == value;
    }

    // 3. The calibration exchanges write and read back the coefficient bytes at 16..23; the
    // program reads them from the instrument when it is plugged in again.
    void calibration() {
        if (!m_logger || !m_meter) {
            return;
        }
        bool loggerOk = true;
        for (std::uint8_t a = 16; a <= 23; ++a) {
            loggerOk = exchangeCoefficientByte(InstrumentKind::Logger, a,
                                               static_cast<std::uint8_t>(0x30 + a)) &&
                       loggerOk;
        }
        Check(loggerOk, "logger: coefficient bytes 16..23 written and read back");
        bool meterOk = true;
        for (std::uint8_t a = 16; a <= 19; ++a) {
            meterOk = exchangeCoefficientByte(InstrumentKind::FreqMeter, a,
                                              static_cast<std::uint8_t>(0x60 + a)) &&
                      meterOk;
        }
        Check(meterOk, "meter: coefficient bytes 16..19 written and read back");
        compareExchanges("L0", m_logger);

        // Plugged in again, the program's own coefficient read finds the bytes written.
        Check(unplug("L0"), "L0 unplugged");
        Check(waitRemoval(m_logger) && Red(c().QXLogger_Label), "L0's removal turns the label red");
        const std::size_t before = m_tap.arrived.size();
        Check(plug("L0", "logger"), "L0 plugged in again");
        m_logger = nextArrival(before);
        Check(m_logger != nullptr && Green(c().QXLogger_Label), "L0 arrives again, label green");
        if (!m_logger) {
            return;
        }
        bool readBack = true;
        int reads = 0;
        for (const HidFeatureReport& r : m_logger->received) {
            if (r[1] == vantrel::command::CoefficientRead && r[3] >= 16 && r[3] <= 23) {
                ++reads;
                readBack = readBack && r[5] == 0x30 + r[3];
            }
        }
        Check(reads == 8 && readBack,
              "at arrival the program read the 8 coefficient bytes written (" +
                  std::to_string(reads) + " reads)");
    }

    // 4. A transfer through a device that vanished returns false without a crash.
    void vanishedTransfers() {
        if (!m_logger || !m_meter) {
            return;
        }
        HidapiDevice* real = Real(m_logger);
        // The event loop doesn't run between the unplugging and the transfers: the channel is
        // still open and the removal not yet handled.
        Check(unplug("L0"), "L0 unplugged behind the program's back");
        HidFeatureReport report{};
        const bool got = m_logger->getFeatureReport(report);
        const int result = real ? real->lastGetResult() : 0;
        const std::string getError = real ? real->lastError() : "";
        const bool sent = m_logger->sendFeatureReport(HidFeatureReport{});
        Note("transfers on the vanished node: get returned " + std::to_string(result) + " (\"" +
             getError + "\"), send " + (sent ? "true" : "false") + " (\"" +
             (real ? real->lastError() : "") + "\")");
        Check(!got && !sent && real && real->channelOpen(),
              "get and send through the open channel of a vanished node are false");
        Check(waitRemoval(m_logger) && Red(c().QXLogger_Label),
              "the removal arrives and turns the logger label red");
        Check(real && !real->channelOpen(), "after the removal the channel is closed");
        Check(!m_logger->getFeatureReport(report) && !m_logger->sendFeatureReport(report),
              "transfers after the removal are false");
        Check(unplug("F0") && waitRemoval(m_meter) && Red(c().QXFrequencyMeter_Label),
              "unplugging the meter while running turns its label red");
        compareExchanges("F0", m_meter);
    }

    // 5. A device that answers GET_REPORT without the report-ID byte gets no frame through.
    void shortReplies() {
        const std::size_t before = m_tap.arrived.size();
        Check(plug("S0", "logger", "short"), "emulator created logger S0 answering 8 bytes");
        std::shared_ptr<TapDevice> s = nextArrival(before);
        Check(s != nullptr, "S0 arrives");
        if (!s) {
            return;
        }
        PumpFor(300);
        HidapiDevice* real = Real(s);
        Note("an 8-byte answer: get returned " + std::to_string(real ? real->lastGetResult() : 0) +
             " (\"" + (real ? real->lastError() : "") + "\")" + ", " +
             std::to_string(s->failedGets) + " gets failed, " + std::to_string(s->received.size()) +
             " succeeded");
        Check(real && real->lastGetResult() == 8 && s->received.empty() && s->failedGets > 0,
              "a get answered with 8 bytes is false");
        Check(unplug("S0") && waitRemoval(s) && Red(c().QXLogger_Label), "S0 unplugged, label red");
    }

    // 6. A second logger replaces the first; unplugging the first empties the slot.
    void secondLogger() {
        std::size_t before = m_tap.arrived.size();
        Check(plug("L1", "logger"), "emulator created logger L1");
        std::shared_ptr<TapDevice> first = nextArrival(before);
        before = m_tap.arrived.size();
        Check(plug("L2", "logger"), "emulator created logger L2");
        std::shared_ptr<TapDevice> second = nextArrival(before);
        Check(first && second && Green(c().QXLogger_Label), "L1 and L2 arrive; the label is green");
        if (!first || !second) {
            return;
        }
        const std::size_t firstGets = first->received.size() + first->failedGets;
        PumpFor(600);
        Check(first->received.size() + first->failedGets == firstGets,
              "L1 is no longer polled once L2 arrived");
        Check(measurementAnswers(second) >= 2, "L2 is polled");
        HidapiDevice* realFirst = Real(first);
        HidapiDevice* realSecond = Real(second);
        Check(realFirst && realFirst->channelOpen(),
              "L1's channel is left open by the replacement");
        Check(unplug("L1") && waitRemoval(first) && Red(c().QXLogger_Label),
              "unplugging L1 turns the logger label red");
        Check(realSecond && !realSecond->channelOpen(),
              "the slot's device, L2, had its channel closed");
        const std::size_t secondGets = second->received.size() + second->failedGets;
        PumpFor(600);
        Check(second->received.size() + second->failedGets == secondGets,
              "L2, still plugged, is idle");
        Check(unplug("L2") && waitRemoval(second) && Red(c().QXLogger_Label),
              "unplugging L2 leaves the label red");
        compareExchanges("L1", first);
        compareExchanges("L2", second);
    }

    // 7. The generator is attached and nothing is sent to it.
    void generatorGetsNothing() {
        const std::size_t before = m_tap.arrived.size();
        Check(plug("G0", "generator"), "emulator created generator G0");
        std::shared_ptr<TapDevice> g = nextArrival(before);
        Check(g && Green(c().QXGenerator_Label), "G0 arrives; the generator label turns green");
        PumpFor(300);
        m_emulator.readAvailable();
        Check(
            m_emulator.exchanges("G0", "set").empty() && m_emulator.exchanges("G0", "get").empty(),
            "nothing is sent to the generator at arrival");
        Check(unplug("G0") && g && waitRemoval(g) && Red(c().QXGenerator_Label),
              "G0 unplugged, label red");
    }

    std::string m_expectedMonitor;
    EmulatorProcess m_emulator;
    vantrel::hid::HidapiController m_service;
    TapController m_tap;
    TOstrel m_window;
    std::shared_ptr<TapDevice> m_logger, m_meter;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s EMULATOR kernel|udev\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    int code = 1;
    {
        GuestTest test(argv[1], argv[2]);
        code = test.run();
    }
    std::printf("vmtest: %d passed, %d failed\n", g_passed, g_failed);
    return code;
}
