/*
 * Owns the three instrument models and turns plugging into arrival and removal callbacks. plug()
 * and unplug() switch the model's power, then the flag, then notify on the calling thread; a
 * vanish reaches vanished(), which clears the flag and queues the removal until runPending()
 * delivers it. m_mutex covers just the flags and the queue, and is released before a model or
 * handler is called.
 */
#include "sim/sim_bench.h"

#include "sim/noise.h"
#include "sim/waveform.h"

namespace vantrel::sim {

SimBench::SimBench(const SimClock& clock, std::uint64_t seed)
    : m_logger(std::make_shared<SimLogger>(clock, DeriveSeed(seed, 1))),
      m_generator(std::make_shared<SimGenerator>()),
      m_freqMeter(std::make_shared<SimFreqMeter>(clock, DeriveSeed(seed, 3))) {
    for (InstrumentKind kind :
         {InstrumentKind::Logger, InstrumentKind::Generator, InstrumentKind::FreqMeter}) {
        SimInstrument& model = instrument(kind);
        model.powerDown();
        model.setVanishHandler([this, kind] { vanished(kind); });
    }
}

SimBench::~SimBench() {
    // The program may hold the devices longer than the bench; they must not call back into it.
    for (InstrumentKind kind :
         {InstrumentKind::Logger, InstrumentKind::Generator, InstrumentKind::FreqMeter}) {
        instrument(kind).setVanishHandler({});
        instrument(kind).release();
    }
}

SimInstrument& SimBench::instrument(InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Logger:
            return *m_logger;
        case InstrumentKind::Generator:
            return *m_generator;
        case InstrumentKind::FreqMeter:
            break;
    }
    return *m_freqMeter;
}

std::shared_ptr<HidDevice> SimBench::device(InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Logger:
            return m_logger;
        case InstrumentKind::Generator:
            return m_generator;
        case InstrumentKind::FreqMeter:
            break;
    }
    return m_freqMeter;
}

void SimBench::notify(const DeviceHandler& handler, InstrumentKind kind) {
    if (handler) {
        handler(device(kind));
    }
}

bool SimBench::plugged(InstrumentKind kind) const {
    std::lock_guard lock(m_mutex);
    return m_plugged[index(kind)];
}

bool SimBench::hasPending() const {
    std::lock_guard lock(m_mutex);
    return !m_pending.empty();
}

bool SimBench::plug(InstrumentKind kind) {
    runPending();
    if (plugged(kind)) {
        return false;
    }
    // Power comes before the arrival notice, so a handler that starts a transfer at once finds the
    // model powered up.
    instrument(kind).powerUp();
    {
        std::lock_guard lock(m_mutex);
        m_plugged[index(kind)] = true;
    }
    notify(m_onArrival, kind);
    return true;
}

bool SimBench::unplug(InstrumentKind kind) {
    // A vanished instrument already has its flag cleared, so this returns false and the queued
    // removal stays the single report of that loss.
    if (!plugged(kind)) {
        return false;
    }
    instrument(kind).powerDown();
    {
        std::lock_guard lock(m_mutex);
        m_plugged[index(kind)] = false;
    }
    notify(m_onRemoval, kind);
    return true;
}

void SimBench::plugAll() {
    for (InstrumentKind kind :
         {InstrumentKind::Logger, InstrumentKind::Generator, InstrumentKind::FreqMeter}) {
        plug(kind);
    }
}

void SimBench::connectMeterToGeneratorOutput1() {
    // A weak reference: the meter outlives the bench whenever the program still holds it.
    std::weak_ptr<SimGenerator> generator = m_generator;
    // A transfer on a worker may call m_source, so it is replaced under the meter's lock.
    const std::unique_lock meterLock = m_freqMeter->hold();
    m_freqMeter->setInput([generator] {
        const std::shared_ptr<SimGenerator> g = generator.lock();
        if (!g) {
            return 0.0;
        }
        // Read from the meter's transfer, which may run on another worker than the generator's.
        const std::unique_lock lock = g->hold();
        return g->outputFrequency(1);
    });
}

void SimBench::vanished(InstrumentKind kind) {
    {
        std::lock_guard lock(m_mutex);
        m_plugged[index(kind)] = false;
        m_pending.push_back(kind);
    }
    // Runs after the lock is released: a hook that calls hasPending() would otherwise deadlock on
    // the non-recursive mutex.
    if (m_pendingHook) {
        m_pendingHook();
    }
}

void SimBench::runPending() {
    for (;;) {
        InstrumentKind kind{};
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty()) {
                return;
            }
            kind = m_pending.front();
            m_pending.pop_front();
        }
        // The entry is already popped and the lock released, so the handler may call plugged(),
        // and removals queued meanwhile are picked up by the next pass.
        notify(m_onRemoval, kind);
    }
}

void SetUpDemoSignals(SimBench& bench) {
    bench.logger().setInput(1, Waveform::sine(3.0, 2.0, 0.5, 0.01));
    bench.logger().setInput(2, Waveform::square(2.0, 1.0, 0.2, 0.01));
    bench.connectMeterToGeneratorOutput1();
    // A jitter of 1 adds -1, 0 or 1 to the rounded frequency while a signal is present.
    bench.freqMeter().setCountJitter(1);
}

}  // namespace vantrel::sim
