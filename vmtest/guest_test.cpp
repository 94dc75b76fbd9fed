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
#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "vmtest/guest_bench.h"
#include "vmtest/guest_hid_contract.h"

namespace {

using vantrel::HidFeatureReport;
using vantrel::hid::HidapiDevice;
using vantrel::vmtest::Check;
using vantrel::vmtest::GuestBench;
using vantrel::vmtest::HidrawNodes;
using vantrel::vmtest::kArrivalMs;
using vantrel::vmtest::Note;
using vantrel::vmtest::PumpFor;
using vantrel::vmtest::PumpUntil;
using vantrel::vmtest::Real;
using vantrel::vmtest::TapDevice;

class GuestTest {
  public:
    GuestTest(const std::string& emulator, const std::string& monitor)
        : m_bench({emulator}, monitor, GuestBench::WireReports::WithReportId) {}

    int run() {
        vantrel::vmtest::RunHidDeviceContract(m_bench);  // before the service starts
        presentBeforeStart();
        pollLoggerAndMeter();
        m_bench.calibration();
        vanishedTransfers();
        shortReplies();
        secondLogger();
        generatorGetsNothing();
        m_bench.finish();
        return 0;
    }

  private:
    const vantrel::WindowControls& c() const { return m_bench.c(); }
    static bool Green(vantrel::Label* label) { return GuestBench::Green(label); }
    static bool Red(vantrel::Label* label) { return GuestBench::Red(label); }
    bool plug(const std::string& name, const std::string& kind, const std::string& option = "") {
        return m_bench.plug(name, kind, option);
    }
    bool unplug(const std::string& name) { return m_bench.unplug(name); }
    std::shared_ptr<TapDevice> nextArrival(std::size_t before) {
        return m_bench.nextArrival(before);
    }
    bool waitRemoval(const std::shared_ptr<TapDevice>& tap) { return m_bench.waitRemoval(tap); }
    void compareExchanges(const std::string& name, const std::shared_ptr<TapDevice>& tap) {
        m_bench.compareExchanges(name, tap);
    }
    static int measurementAnswers(const std::shared_ptr<TapDevice>& tap) {
        return GuestBench::MeasurementAnswers(tap);
    }

    // 1. An instrument plugged in before the service starts arrives once the event loop runs.
    void presentBeforeStart() {
        Check(plug("L0", "logger"), "emulator created logger L0");
        Check(PumpUntil([] { return HidrawNodes() >= 1; }, kArrivalMs),
              "the kernel made a hidraw node for L0");
        m_bench.startService();
        Check(Red(c().QXLogger_Label), "the logger label is red before the event loop runs");
        m_bench.logger = nextArrival(0);
        const std::shared_ptr<TapDevice>& logger = m_bench.logger;
        Check(logger != nullptr, "L0 arrives once the event loop runs");
        if (!logger) {
            return;
        }
        const std::string ids = vantrel::vmtest::Hex4(logger->vendorId()) + ":" +
                                vantrel::vmtest::Hex4(logger->productId());
        Note("L0 strings: manufacturer \"" + logger->manufacturerString() + "\", product \"" +
             logger->productString() + "\", IDs " + ids);
        Check(logger->manufacturerString() == "Vantrel Instruments" &&
                  logger->productString() == "QXLogger",
              "the strings of a device without USB parent come from its HID name");
        Check(logger->vendorId() == 0x20A0 && logger->productId() == 0x4173,
              "IDs 20a0:4173 from HID_ID");
        Check(Green(c().QXLogger_Label), "the logger label turns green");
        PumpFor(300);
        Check(m_bench.tap().arrived.size() == 1, "L0 arrived exactly once");
    }

    // 2. Logger and meter polled for a second deliver the bytes the emulator sent.
    void pollLoggerAndMeter() {
        if (!m_bench.logger) {
            return;
        }
        Check(plug("F0", "meter"), "emulator created meter F0 while running");
        const std::size_t before = m_bench.tap().arrived.size();
        m_bench.meter = nextArrival(before);
        Check(m_bench.meter != nullptr && m_bench.meter->productString() == "QXFrequencyMeter",
              "F0 arrives while the event loop runs");
        m_bench.pollLoggerAndMeter();
    }

    // 4. A transfer through a device that vanished returns false without a crash.
    void vanishedTransfers() {
        if (!m_bench.logger || !m_bench.meter) {
            return;
        }
        HidapiDevice* real = Real(m_bench.logger);
        // The event loop doesn't run between the unplugging and the transfers: the channel is
        // still open and the removal not yet handled.
        Check(unplug("L0"), "L0 unplugged behind the program's back");
        HidFeatureReport report{};
        const bool got = m_bench.logger->getFeatureReport(report);
        const int result = real ? real->lastGetResult() : 0;
        const std::string getError = real ? real->lastError() : "";
        const bool sent = m_bench.logger->sendFeatureReport(HidFeatureReport{});
        Note("transfers on the vanished node: get returned " + std::to_string(result) + " (\"" +
             getError + "\"), send " + (sent ? "true" : "false") + " (\"" +
             (real ? real->lastError() : "") + "\")");
        Check(!got && !sent && real && real->channelOpen(),
              "get and send through the open channel of a vanished node are false");
        Check(waitRemoval(m_bench.logger) && Red(c().QXLogger_Label),
              "the removal arrives and turns the logger label red");
        real = Real(m_bench.logger);  // the close after the removal runs on the worker
        Check(real && !real->channelOpen(), "after the removal the channel is closed");
        Check(
            !m_bench.logger->getFeatureReport(report) && !m_bench.logger->sendFeatureReport(report),
            "transfers after the removal are false");
        Check(unplug("F0") && waitRemoval(m_bench.meter) && Red(c().QXFrequencyMeter_Label),
              "unplugging the meter while running turns its label red");
        compareExchanges("F0", m_bench.meter);
    }

    // 5. A device that answers GET_REPORT without the report-ID byte gets no frame through.
    void shortReplies() {
        const std::size_t before = m_bench.tap().arrived.size();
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
        std::size_t before = m_bench.tap().arrived.size();
        Check(plug("L1", "logger"), "emulator created logger L1");
        std::shared_ptr<TapDevice> first = nextArrival(before);
        before = m_bench.tap().arrived.size();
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
        realSecond = Real(second);  // the close runs on the worker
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
        const std::size_t before = m_bench.tap().arrived.size();
        Check(plug("G0", "generator"), "emulator created generator G0");
        std::shared_ptr<TapDevice> g = nextArrival(before);
        Check(g && Green(c().QXGenerator_Label), "G0 arrives; the generator label turns green");
        PumpFor(300);
        m_bench.emulator().readAvailable();
        Check(m_bench.emulator().exchanges("G0", "set").empty() &&
                  m_bench.emulator().exchanges("G0", "get").empty(),
              "nothing is sent to the generator at arrival");
        Check(unplug("G0") && g && waitRemoval(g) && Red(c().QXGenerator_Label),
              "G0 unplugged, label red");
    }

    GuestBench m_bench;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s EMULATOR kernel|udev\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    {
        GuestTest test(argv[1], argv[2]);
        test.run();
    }
    return vantrel::vmtest::FinishGuest();
}
