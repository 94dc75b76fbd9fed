/*
 * Tests the program's window, its device service and an emulator process together, printing a PASS
 * or FAIL line per check. A plug or unplug goes to the emulator as a command; the service's
 * reaction shows up in the tap's lists of arrived and removed devices, which the bench waits for
 * by running the event loop. The tap also keeps the reports of each device, and compareExchanges()
 * holds them against the lines the emulator printed since that device was plugged. Waits through
 * PumpUntil() let the window and service work, whereas the emulator's waitForLine() blocks them,
 * so the choice between the two matters. FinishGuest() turns the totals into the exit code.
 */
#include "vmtest/guest_bench.h"

#include <dirent.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "link/bounded_hid_device.h"
#include "link/command_frame.h"
#include "link/link.h"
#include "program/program.h"

namespace vantrel::vmtest {

namespace {

// Totals for the whole process, raised by Check() and read by FinishGuest().
int g_passed = 0;
int g_failed = 0;

}  // namespace

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    // Flushed line by line, so that the results so far are out even if the process dies in a later
    // step.
    std::fflush(stdout);
    (ok ? g_passed : g_failed)++;
}

void Note(const std::string& text) {
    std::printf("NOTE: %s\n", text.c_str());
    std::fflush(stdout);
}

int FinishGuest() {
    std::printf("vmtest: %d passed, %d failed\n", g_passed, g_failed);
    std::fflush(stdout);
    // A run without a single passed check also fails: 0 passed and 0 failed returns 1.
    return g_failed == 0 && g_passed > 0 ? 0 : 1;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // so that a wait for more events ends now and then
    wake.start(20);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0. `done` runs again after every round of events and should be cheap.
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        // May block until an event comes, which is why the 20 ms timer exists: without it, a quiet
        // event loop could sleep past the timeout.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

void PumpFor(int ms) {
    // The condition never holds, so this runs the event loop for the full time.
    PumpUntil([] { return false; }, ms);
}

int HidrawNodes() {
    int count = 0;
    if (DIR* dir = opendir("/sys/class/hidraw")) {
        while (dirent* entry = readdir(dir)) {
            // Skips "." and "..". If the directory cannot be opened the count stays 0.
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(dir);
    }
    return count;
}

// The result is null when the node behind the tap is not a HidapiDevice, so callers have to test
// it. The pointer is borrowed and does not keep the device alive.
hid::HidapiDevice* Real(const std::shared_ptr<TapDevice>& tap) {
    HidDevice* device = tap->real().get();
    // An instrument's node comes behind its worker: wait until the worker is idle (a close
    // handed to it has run), then look at the node itself.
    if (auto* bounded = dynamic_cast<BoundedHidDevice*>(device)) {
        bounded->waitIdle();
        device = bounded->inner().get();
    }
    return dynamic_cast<hid::HidapiDevice*>(device);
}

std::string Hex4(std::uint16_t value) {
    char text[8];
    // Pads with zeros to four digits: 0x5e becomes "005e". The buffer has room for these and the
    // terminator.
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

LatencyProbe::LatencyProbe() : m_timer(new QTimer) {
    m_clock.start();
    // The timer can only fire when the event loop gets its turn, so the longest gap between two
    // runs shows how long something held the loop. Undisturbed, the gap is about 5 ms; a handler
    // that blocks for 200 ms makes it at least about that long.
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_runs;
    });
    m_timer->start(5);
}

LatencyProbe::~LatencyProbe() {
    // Stops the timeouts, whose lambda writes to this object's members through `this`.
    delete m_timer;
}

GuestBench::GuestBench(std::vector<std::string> emulator, std::string monitor, WireReports wire,
                       std::chrono::milliseconds transferWait, EmulatorProcess::Kind kind)
    : m_expectedMonitor(std::move(monitor)),
      m_wire(wire),
      m_emulatorArgv(std::move(emulator)),
      m_emulatorKind(kind),
      m_emulator(std::make_unique<EmulatorProcess>(m_emulatorArgv, kind)),
      m_service(nullptr, transferWait),
      m_tap(m_service),
      m_window(m_tap) {
    m_window.show();
    // Defaults that go through emulator commands. They capture `this`, so loggerName is read when
    // they are called, not now.
    unplugLogger = [this] { return unplug(loggerName); };
    plugLogger = [this] { return plug(loggerName, "logger"); };
}

void GuestBench::markPlugged(const std::string& name) {
    // Reads first, so that lines already waiting in the pipe fall before the mark and are not
    // counted as exchanges of the new connection.
    m_emulator->readAvailable();
    m_plugLine[name] = m_emulator->lines().size();
}

void GuestBench::restartEmulator() {
    // Resetting first ends the old process and waits for it before the new one starts; a plain
    // assignment would have both running for a moment.
    m_emulator.reset();
    // The marks are indices into the old process's lines and mean nothing for the new one.
    m_plugLine.clear();
    m_emulator = std::make_unique<EmulatorProcess>(m_emulatorArgv, m_emulatorKind);
}

bool GuestBench::Green(Label* label) {
    return label->fontColor() == colors::Green;
}

bool GuestBench::Red(Label* label) {
    return label->fontColor() == colors::Red;
}

bool GuestBench::plug(const std::string& name, const std::string& kind, const std::string& option,
                      bool pump) {
    const std::size_t from = m_emulator->command("plug " + name + " " + kind + " " + option);
    // Marked at the command, not at its answer, so that exchanges made while the device is still
    // being set up count for compareExchanges().
    m_plugLine[name] = from;
    const std::string line = name + " plugged";
    // pumpForLine() matches by prefix, so the comparison demands the exact line. With `pump` false
    // the event loop stands still during the wait.
    return pump ? pumpForLine(line, from, kLineMs) == line
                : m_emulator->waitForLine(line, from, kLineMs);
}

bool GuestBench::unplug(const std::string& name, bool pump) {
    // m_plugLine is left alone, so the exchanges of the ended connection can still be compared
    // afterwards.
    const std::size_t from = m_emulator->command("unplug " + name);
    const std::string line = name + " unplugged";
    return pump ? pumpForLine(line, from, kLineMs) == line
                : m_emulator->waitForLine(line, from, kLineMs);
}

bool GuestBench::hook(const std::string& command, const std::string& name, const std::string& arg) {
    const std::size_t from = m_emulator->command(command + " " + name + " " + arg);
    return m_emulator->waitForLine(name + " ok", from, kLineMs);
}

std::shared_ptr<TapDevice> GuestBench::nextArrival(std::size_t before, int timeoutMs) {
    if (!PumpUntil([&] { return m_tap.arrived.size() > before; }, timeoutMs)) {
        return nullptr;
    }
    // `before` is the number of arrivals counted before the plug, hence also the index of the
    // first new one: with 2 counted, this returns arrived[2] once there are 3.
    return m_tap.arrived[before];
}

bool GuestBench::waitRemoval(const std::shared_ptr<TapDevice>& tap) {
    return PumpUntil(
        [&] {
            return std::find(m_tap.removed.begin(), m_tap.removed.end(), tap) !=
                   m_tap.removed.end();
        },
        kArrivalMs);
}

std::string GuestBench::pumpForLine(const std::string& prefix, std::size_t from, int timeoutMs) {
    std::string found;
    PumpUntil(
        [&] {
            m_emulator->readAvailable();
            const auto& lines = m_emulator->lines();
            // Searches again from `from` in each round and stops at the first match. The whole
            // line is returned, or an empty string after the timeout.
            for (std::size_t i = from; i < lines.size(); ++i) {
                if (lines[i].rfind(prefix, 0) == 0) {
                    found = lines[i];
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

void GuestBench::startService() {
    m_service.start();
    const hid::MonitorSource source = m_service.monitorSource();
    const std::string monitor = source == hid::MonitorSource::Kernel ? "kernel"
                                : source == hid::MonitorSource::Udev ? "udev"
                                                                     : "none";
    Check(monitor == m_expectedMonitor, "the service listens to the " + monitor + " monitor");
    // Arrivals are to be delivered by the event loop, so start() itself must not have added one.
    Check(m_tap.arrived.empty(), "nothing arrives before the event loop runs");
}

void GuestBench::compareExchanges(const std::string& name, const std::shared_ptr<TapDevice>& tap) {
    // The bytes of a report as the emulator's line holds them.
    const auto onWire = [this](const std::vector<HidFeatureReport>& reports) {
        std::vector<std::vector<std::uint8_t>> bytes;
        bytes.reserve(reports.size());
        for (const HidFeatureReport& r : reports) {
            // Without report IDs the emulator's lines hold just the data bytes, so the leading ID
            // byte is left out before comparing.
            bytes.emplace_back(r.begin() + (m_wire == WireReports::WithReportId ? 0 : 1), r.end());
        }
        return bytes;
    };
    // A transfer that outlived the bounded wait failed for the program, but its answer may
    // still have come over the wire: it is then one of the emulator's lines the program never
    // got. So the service's reports must be the emulator's in order, skipping at most that many.
    const auto* bounded = dynamic_cast<const BoundedHidDevice*>(tap->real().get());
    const std::uint64_t late = bounded != nullptr ? bounded->timeouts() : 0;
    m_emulator->readAvailable();
    // A name without a mark gets 0 here, which compares from the emulator's first line.
    const auto gets = m_emulator->exchanges(name, "get", m_plugLine[name]);
    const auto sets = m_emulator->exchanges(name, "set", m_plugLine[name]);
    // With three answers on the wire and two of them received in order, this is 1, which passes
    // only if at least one transfer timed out. A report the wire lacks, or one out of order, gives
    // -1 and fails.
    const int skippedGets = Skipped(gets, onWire(tap->received));
    const int skippedSets = Skipped(sets, onWire(tap->sent));
    bool idZero = true;
    for (const HidFeatureReport& r : tap->received) {
        // Checked on its own, because the comparison above may have dropped this byte.
        idZero = idZero && r[0] == 0;
    }
    const std::string lateText =
        late == 0 ? "" : " (" + std::to_string(late) + " transfers outlived the bounded wait)";
    Check(idZero && skippedGets >= 0 && static_cast<std::uint64_t>(skippedGets) <= late,
          name + ": the " + std::to_string(tap->received.size()) +
              " reports the service got are the emulator's answers, byte for byte, " +
              std::to_string(gets.size() - tap->received.size()) + " of its " +
              std::to_string(gets.size()) + " dropped" + lateText);
    Check(skippedSets >= 0 && static_cast<std::uint64_t>(skippedSets) <= late,
          name + ": the " + std::to_string(tap->sent.size()) +
              " reports the service sent reached the emulator byte for byte (" +
              (m_wire == WireReports::WithReportId ? "9 bytes each, report ID first"
                                                   : "8 data bytes each") +
              ")" + lateText);
}

int GuestBench::MeasurementAnswers(const std::shared_ptr<TapDevice>& tap) {
    int count = 0;
    for (const HidFeatureReport& r : tap->received) {
        // r[0] is the report ID, so the command byte the device sends back is at 1.
        count += (r[0] == 0 && r[1] == command::Measure) ? 1 : 0;
    }
    return count;
}

void GuestBench::pollLoggerAndMeter() {
    // Without both devices this returns without counting a check, passed or failed.
    if (!logger || !meter) {
        return;
    }
    Check(Green(c().QXFrequencyMeter_Label) && Green(c().QXLogger_Label),
          "logger and meter labels are green");
    const int loggerBefore = MeasurementAnswers(logger);
    const int meterBefore = MeasurementAnswers(meter);
    PumpFor(1000);
    // The tap's list holds the reports since the arrival, so the answers of this second are the
    // difference of two counts.
    const int loggerAnswers = MeasurementAnswers(logger) - loggerBefore;
    const int meterAnswers = MeasurementAnswers(meter) - meterBefore;
    Note("in one second: " + std::to_string(loggerAnswers) + " logger and " +
         std::to_string(meterAnswers) + " meter measurement answers");
    Check(loggerAnswers >= 2 && meterAnswers >= 2,
          "both instruments deliver measurement answers while polled");
    // Null when the logger does not end in a HidapiDevice; the length check is then skipped.
    if (hid::HidapiDevice* real = Real(logger)) {
        Note("get feature report returned " + std::to_string(real->lastGetResult()) +
             " bytes on the real kernel");
        Check(real->lastGetResult() == 9, "a get of report 0 returns 9 bytes");
    }
    compareExchanges(loggerName, logger);
    compareExchanges(meterName, meter);
}

bool GuestBench::exchangeCoefficientByte(InstrumentKind kind, std::uint8_t address,
                                         std::uint8_t value) {
    Link& link = m_window.program().link();
    CommandFrame write{
        command::CoefficientWrite, link.NextSequence(kind), address, 0, value, 0, 0, 0};
    // Comes after the other bytes of the frame are filled in; a byte changed later would no longer
    // match the checksum.
    SetFrameChecksum(write);
    CommandFrame answer{};
    // The answer to the write has to carry the value too, but the separate read below is what
    // shows that the device kept it.
    if (!link.WriteFrame(kind, write) || !link.ReadFrame(kind, answer) || answer[4] != value) {
        return false;
    }
    CommandFrame read{command::CoefficientRead, link.NextSequence(kind), address, 0, 0, 0, 0, 0};
    SetFrameChecksum(read);
    // Command, address and value are all compared, so an answer to some other frame does not pass
    // for this one.
    return link.WriteFrame(kind, read) && link.ReadFrame(kind, answer) &&
           answer[0] == command::CoefficientRead && answer[2] == address && answer[4] == value;
}

bool GuestBench::coefficientByte(InstrumentKind kind, const std::shared_ptr<TapDevice>& tap,
                                 std::uint8_t address, std::uint8_t value) {
    const auto* bounded = dynamic_cast<const BoundedHidDevice*>(tap->real().get());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::uint64_t before = bounded != nullptr ? bounded->timeouts() : 0;
        if (exchangeCoefficientByte(kind, address, value)) {
            return true;
        }
        // Only a timeout earns another attempt, up to three in all. If the count did not move, or
        // the device has no bounded wait, the exchange really went wrong and a repeat would hide
        // it.
        if (bounded == nullptr || bounded->timeouts() == before) {
            return false;
        }
        Note("a coefficient exchange outlived the bounded wait; tried again");
        bounded->waitIdle();  // the late transfer has ended: the device takes transfers again
    }
    return false;
}

void GuestBench::calibration() {
    if (!logger || !meter) {
        return;
    }
    bool loggerOk = true;
    for (std::uint8_t a = 16; a <= 23; ++a) {
        // Address 16 gets 0x40 and 23 gets 0x47, so that a byte stored at the wrong address shows
        // up. The call stands left of &&, so the remaining bytes are written even after one has
        // failed.
        loggerOk = coefficientByte(InstrumentKind::Logger, logger, a,
                                   static_cast<std::uint8_t>(0x30 + a)) &&
                   loggerOk;
    }
    Check(loggerOk, "logger: coefficient bytes 16..23 written and read back");
    bool meterOk = true;
    for (std::uint8_t a = 16; a <= 19; ++a) {
        // Values 0x70 to 0x73, apart from the logger's, so that bytes sent to the wrong instrument
        // would be noticed.
        meterOk = coefficientByte(InstrumentKind::FreqMeter, meter, a,
                                  static_cast<std::uint8_t>(0x60 + a)) &&
                  meterOk;
    }
    Check(meterOk, "meter: coefficient bytes 16..19 written and read back");
    // Has to happen before the logger is plugged in again: that moves its mark in the emulator's
    // lines, and `logger` then stands for a new tap with its own reports.
    compareExchanges(loggerName, logger);

    // Plugged in again, the program's own coefficient read finds the bytes written.
    Check(unplugLogger(), loggerName + " unplugged");
    Check(waitRemoval(logger) && Red(c().QXLogger_Label),
          loggerName + "'s removal turns the label red");
    // Counted before the plug, so that nextArrival() cannot miss the new device or return an older
    // one.
    const std::size_t before = m_tap.arrived.size();
    Check(plugLogger(), loggerName + " plugged in again");
    logger = nextArrival(before);
    Check(logger != nullptr && Green(c().QXLogger_Label),
          loggerName + " arrives again, label green");
    if (!logger) {
        return;
    }
    bool readBack = true;
    int reads = 0;
    for (const HidFeatureReport& r : logger->received) {
        // Indices are one higher than in a CommandFrame because of the report ID in front: command
        // at 1, address at 3, value at 5.
        if (r[1] == command::CoefficientRead && r[3] >= 16 && r[3] <= 23) {
            ++reads;
            readBack = readBack && r[5] == 0x30 + r[3];
        }
    }
    // readBack stays true when no read was seen at all, so the count is needed as well; a repeated
    // read fails it too.
    Check(reads == 8 && readBack, "at arrival the program read the 8 coefficient bytes written (" +
                                      std::to_string(reads) + " reads)");
}

// Turns each fault the tap noted and each error line of the emulator into a failed check. It adds
// nothing when there are none, and must run before FinishGuest() for them to count.
void GuestBench::finish() {
    for (const std::string& fault : m_tap.faults) {
        Check(false, "service bookkeeping: " + fault);
    }
    m_emulator->readAvailable();
    for (const std::string& error : m_emulator->errors()) {
        Check(false, "emulator: " + error);
    }
}

}  // namespace vantrel::vmtest
