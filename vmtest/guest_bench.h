// What the guest tests share: checks and notes on standard output, waits that run the event
// loop, and a bench of the real HID service and the window (offscreen) with an emulator child
// process, plus the scenarios both the uhid and the USB test run.
//
// Output: one "PASS: ..." / "FAIL: ..." line per check and "NOTE: ..." lines of what was seen;
// the closing "vmtest: N passed, N failed" line comes from FinishGuest(). Each wait has a bound
// (generous, the VM runs without hardware acceleration) and a check fails when it is hit.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/hid/hidapi_controller.h"
#include "app/hid/hidapi_device.h"
#include "app/window/ostrel.h"
#include "controls/window_controls.h"
#include "link/command_frame.h"
#include "vmtest/emulator_process.h"
#include "vmtest/exchange_match.h"
#include "vmtest/tap_controller.h"

namespace vantrel::vmtest {

inline constexpr int kArrivalMs = 20000;  // a plugged device to a reported arrival, emulated
inline constexpr int kLineMs = 10000;     // an emulator command to its answer line

void Check(bool ok, const std::string& what);
void Note(const std::string& text);
// Prints the closing line; the process's exit code: 0 only when every check passed.
int FinishGuest();

// Runs the event loop until `done` holds, at most `timeoutMs`; true when it holds.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
void PumpFor(int ms);
// The number of hidraw nodes in sysfs.
int HidrawNodes();
// The service's own device behind the tap (behind its worker too, then once whatever the
// worker was given has run); null if it is something else.
hid::HidapiDevice* Real(const std::shared_ptr<TapDevice>& tap);
std::string Hex4(std::uint16_t value);

// The VM runs without hardware acceleration: a control transfer can take far longer than the
// program's bounded wait, whose purpose (a wedged device) the uhid test does not test. There
// each transfer gets this long, so that none of them times out. The USB test keeps the
// program's own wait: it wedges an instrument, and allows for the rare transfer that outlives
// the wait (compareExchanges, coefficientByte).
inline constexpr std::chrono::milliseconds kGuestTransferWait{2000};

// A 5 ms timer on the user-interface thread that keeps the longest gap between two of its runs
// (the first counted from the probe's construction, the last up to now): how long the thread
// was kept from its event loop.
class LatencyProbe {
  public:
    LatencyProbe();
    ~LatencyProbe();
    LatencyProbe(const LatencyProbe&) = delete;
    LatencyProbe& operator=(const LatencyProbe&) = delete;
    qint64 longestGapMs() const { return std::max(m_longest, m_clock.elapsed() - m_last); }
    int runs() const { return m_runs; }

  private:
    QTimer* m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_runs = 0;
};

class GuestBench {
  public:
    // How the emulator's exchange lines hold a feature report: with the report-ID byte first
    // (uhid, 9 bytes) or as the USB data stage without it (8 bytes).
    enum class WireReports { WithReportId, DataStage };

    // `transferWait`: the bounded wait of the service's instruments; the USB test, which checks
    // what that wait is for, gives the program's own (kTransferWait).
    // `emulator`: the emulator's (or the server's) path and arguments.
    GuestBench(std::vector<std::string> emulator, std::string monitor, WireReports wire,
               std::chrono::milliseconds transferWait = kGuestTransferWait,
               EmulatorProcess::Kind kind = EmulatorProcess::Kind::Emulator);

    const WindowControls& c() const { return m_window.controls(); }
    static bool Green(Label* label);
    static bool Red(Label* label);

    // Plug and unplug wait for the emulator's answer line without running the event loop (so
    // that the program sees nothing in between), or with `pump` while running it (so that the
    // window's thread is never held up by the test itself).
    bool plug(const std::string& name, const std::string& kind, const std::string& option = "",
              bool pump = false);
    bool unplug(const std::string& name, bool pump = false);
    // The exchanges of `name` count from here on (compareExchanges), as from a plug; for devices
    // plugged in another way than plug().
    void markPlugged(const std::string& name);
    // Ends the emulator process (as its destructor does) and starts a fresh one.
    void restartEmulator();
    // Sends an emulator command that answers "NAME ok".
    bool hook(const std::string& command, const std::string& name, const std::string& arg = "");
    // Waits for the next arrival after `before` arrivals; null when none came in time.
    std::shared_ptr<TapDevice> nextArrival(std::size_t before, int timeoutMs = kArrivalMs);
    bool waitRemoval(const std::shared_ptr<TapDevice>& tap);
    // Runs the event loop until the emulator has said a line starting with `prefix` at index
    // `from` or later; that line, or empty when none came in time.
    std::string pumpForLine(const std::string& prefix, std::size_t from, int timeoutMs);

    // Starts the service and checks the monitor it chose and that nothing arrives before the
    // event loop runs.
    void startService();

    // What the service delivered from the device equals, report by report, what the emulator
    // answered for `name` since it was last plugged, and what it sent equals what reached the
    // emulator; only transfers that outlived the bounded wait may be missing on the service's
    // side (their answer came too late and was dropped).
    void compareExchanges(const std::string& name, const std::shared_ptr<TapDevice>& tap);
    static int MeasurementAnswers(const std::shared_ptr<TapDevice>& tap);

    // Shared scenarios over the bench's logger and meter, named loggerName and meterName in the
    // emulator's lines (L0 and F0 unless the caller names them otherwise) and set by the caller.
    // A second of polling of both: answers arrive and equal the emulator's bytes.
    void pollLoggerAndMeter();
    // Coefficient bytes 16..23 written and read back through the link; unplugged and plugged in
    // again (unplugLogger, plugLogger: by emulator commands unless the caller sets them), the
    // program's own read at arrival finds them.
    void calibration();

    // The service's bookkeeping and the emulator's error lines, as checks; call last.
    void finish();

    EmulatorProcess& emulator() { return *m_emulator; }
    TapController& tap() { return m_tap; }
    TOstrel& window() { return m_window; }

    std::shared_ptr<TapDevice> logger, meter;
    std::string loggerName = "L0", meterName = "F0";
    std::function<bool()> unplugLogger, plugLogger;

  private:
    bool exchangeCoefficientByte(InstrumentKind kind, std::uint8_t address, std::uint8_t value);
    // The same, tried again (at most twice) only when a transfer of it outlived the bounded
    // wait: that is the emulated machine's slowness, not the instrument's answer.
    bool coefficientByte(InstrumentKind kind, const std::shared_ptr<TapDevice>& tap,
                         std::uint8_t address, std::uint8_t value);

    std::string m_expectedMonitor;
    WireReports m_wire;
    std::map<std::string, std::size_t> m_plugLine;  // where each name's last plug began
    std::vector<std::string> m_emulatorArgv;
    EmulatorProcess::Kind m_emulatorKind;
    std::unique_ptr<EmulatorProcess> m_emulator;
    hid::HidapiController m_service;
    TapController m_tap;
    TOstrel m_window;
};

}  // namespace vantrel::vmtest
