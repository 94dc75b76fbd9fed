// The simulated bench: the three instruments and the USB port they are plugged into, seen by
// the program as its HID device controller.
//
// plug(kind) powers the instrument up (a fresh start, see SimInstrument::powerUp) and reports
// its arrival at once; unplug(kind) powers it down and reports its removal at once. Both hand
// over the same shared_ptr, the one device() returns. Notifications go to the handlers set at
// that moment; with no handler set they are dropped, so set the handlers (build the program)
// before plugging. The demo plugs once its event loop runs, as the real bus reports devices
// present at start.
//
// An instrument that vanishes by a fault does so in the middle of a transfer; its removal is
// not reported from inside that transfer but queued, and the pending hook is called so that an
// event loop can deliver it: runPending() reports every queued removal in order. plug() first
// delivers what is pending, so a removal is never reported after a later arrival.
//
// Threads. The bench is driven from one thread (the user-interface thread: plug, unplug,
// runPending and the notifications all happen there). The transfers may run on device workers,
// so a vanish may be queued from a worker: the queue and the plugged flags take the bench's lock,
// which is never held while a model or a handler is called. The pending hook then runs on that
// worker and must only post runPending() to the user-interface thread. The destructor releases
// every hanging transfer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "link/hid_device.h"
#include "sim/sim_clock.h"
#include "sim/sim_freq_meter.h"
#include "sim/sim_generator.h"
#include "sim/sim_logger.h"

namespace vantrel::sim {

class SimBench : public HidDeviceController {
  public:
    // Signals and noise run on the clock, which must outlive the bench; the seed makes the
    // noise of one bench differ from another's. Nothing is plugged in at first.
    SimBench(const SimClock& clock, std::uint64_t seed);
    ~SimBench() override;
    SimBench(const SimBench&) = delete;
    SimBench& operator=(const SimBench&) = delete;

    void setArrivalHandler(DeviceHandler handler) override { m_onArrival = std::move(handler); }
    void setRemovalHandler(DeviceHandler handler) override { m_onRemoval = std::move(handler); }

    SimLogger& logger() { return *m_logger; }
    SimGenerator& generator() { return *m_generator; }
    SimFreqMeter& freqMeter() { return *m_freqMeter; }
    SimInstrument& instrument(InstrumentKind kind);
    std::shared_ptr<HidDevice> device(InstrumentKind kind);

    // False, and nothing happens, when the instrument already is (or is not) plugged in.
    bool plug(InstrumentKind kind);
    bool unplug(InstrumentKind kind);
    void plugAll();
    bool plugged(InstrumentKind kind) const;

    // The meter's input follows the generator's output 1 (or a fixed frequency again, by
    // freqMeter().setInputFrequency()).
    void connectMeterToGeneratorOutput1();

    // Queued removals of vanished instruments.
    bool hasPending() const;
    void runPending();
    // Called each time a removal is queued (from inside the failing transfer).
    void setPendingHook(std::function<void()> hook) { m_pendingHook = std::move(hook); }

  private:
    static std::size_t index(InstrumentKind kind) { return static_cast<std::size_t>(kind); }
    void vanished(InstrumentKind kind);
    void notify(const DeviceHandler& handler, InstrumentKind kind);

    std::shared_ptr<SimLogger> m_logger;
    std::shared_ptr<SimGenerator> m_generator;
    std::shared_ptr<SimFreqMeter> m_freqMeter;
    mutable std::mutex m_mutex;  // m_plugged and m_pending
    std::array<bool, kInstrumentKinds> m_plugged{};
    std::deque<InstrumentKind> m_pending;
    DeviceHandler m_onArrival;
    DeviceHandler m_onRemoval;
    std::function<void()> m_pendingHook;
};

// The bench as it stands on the table when the demo starts: the logger's input 1 a 0.5 Hz sine
// of 2 V around 3 V, its input 2 a 0.2 Hz square of 1 V around 2 V, the meter's input on the
// generator's output 1 with a jitter of one count. Call before any transfer runs.
void SetUpDemoSignals(SimBench& bench);

}  // namespace vantrel::sim
