// The program of the window on controls held in memory, with real timers on Qt Core's event
// loop, on the real HID bus (hidraw nodes through the HID service) or on the simulated bench
// (--demo). The record files, readings and generator choices are the window's, made by the same
// code; the only services of its own are an error display on stderr and a silent beeper (no
// sound: the alarms of the level markers are the window's).
//
// Made, used and destroyed on the thread of the QCoreApplication, which must exist. start()
// plugs the simulated instruments or starts the HID service: the instruments arrive once the
// event loop runs, as in the window. The destructor closes the record files (the window's
// FormDestroy); main() then joins the device workers.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/cli/headless_controls.h"
#include "app/core/core_services.h"
#include "program/program.h"

namespace vantrel {
class BoundedDeviceController;
namespace hid {
class HidapiController;
}
namespace sim {
class SimBench;
class SteadyClock;
}  // namespace sim
}  // namespace vantrel

namespace vantrel::cli {

struct BenchSettings {
    bool demo = false;            // the simulated bench instead of the HID bus
    std::string recordDirectory;  // empty: the current directory
    // The generator's frequency lists, filled as the window's creation fills them; a
    // subcommand that never shows nor sets the generator (list, read, record) goes without
    // (FormParts).
    bool generatorLists = true;
};

// The standard error display of vantrel-cli: "vantrel-cli: <message>" on stderr.
class StderrErrorDisplay : public ErrorDisplay {
  public:
    void showError(const std::string& message) override;
};

class SilentBeeper : public Beeper {
  public:
    void beep() override {}
};

class CliBench {
  public:
    explicit CliBench(const BenchSettings& settings);
    ~CliBench();
    CliBench(const CliBench&) = delete;
    CliBench& operator=(const CliBench&) = delete;

    // Plugs the simulated instruments, or starts the HID service, from the event loop.
    void start();

    Program& program() { return *m_program; }
    // The local clock of the record lines.
    Clock& clock() { return m_clock; }
    // The user's decimal separator, as the program uses it.
    char separator() const { return m_locale.decimalSeparator(); }
    HeadlessControls& controls() { return *m_controls; }
    bool demo() const { return m_sim != nullptr; }
    // The simulated bench (--demo), else null.
    sim::SimBench* simBench() { return m_sim.get(); }
    // The HID service (the real bus), else null.
    hid::HidapiController* hidService() { return m_hid.get(); }
    // Told once per node when an instrument's node appears that this user may not open (the
    // real bus only; set before start()). By default the window's advice goes to stderr.
    void setAccessRefusedHandler(std::function<void(const std::string& devnode, int error)> h);

  private:
    qt::QtClock m_clock;
    qt::QtLocale m_locale;
    SilentBeeper m_beeper;
    StderrErrorDisplay m_errors;
    std::unique_ptr<sim::SteadyClock> m_simClock;
    std::unique_ptr<sim::SimBench> m_sim;
    std::unique_ptr<BoundedDeviceController> m_bounded;
    std::unique_ptr<hid::HidapiController> m_hid;
    std::unique_ptr<HeadlessControls> m_controls;
    std::unique_ptr<Program> m_program;
};

}  // namespace vantrel::cli
