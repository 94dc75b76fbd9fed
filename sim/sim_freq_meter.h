// The frequency meter's firmware: a counter on one input, a state bit and the coefficient
// memory.
//
// Commands:
//   1  measure. From then on every get-feature request returns a fresh measurement answer:
//      byte 0 = 1, byte 1 = the sequence number of the command 1, byte 2 bit 0 = the state
//      bit, bytes 3..6 = the count, a signed 32-bit little-endian number: the input's
//      frequency in whole hertz (rounded, saturated at the largest 32-bit value), plus the
//      seeded jitter if one is set. The payload of command 1 is ignored.
//   5  read one byte of the coefficient memory; 6 write one: one float at addresses 16..19,
//      least significant byte first, 1.0f when new and kept across power-up. Answer: the code,
//      sequence and address, byte 4 = the byte now at the address (0xFF outside 16..19;
//      writes there are ignored).
//   any other code: the request is echoed as the answer; nothing else changes.
//
// The state bit is set while a signal is present at the input (a frequency above 0), unless
// it is forced with setStateBit().
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "sim/byte_memory.h"
#include "sim/sim_clock.h"
#include "sim/sim_instrument.h"

namespace vantrel::sim {

// The frequency at the meter's input now, in hertz (0: no signal).
using FrequencySource = std::function<double()>;

class SimFreqMeter : public SimInstrument {
  public:
    static constexpr std::uint16_t kCoefficientAddress = 16;

    SimFreqMeter(const SimClock& clock, std::uint64_t seed,
                 DeviceIdentity identity = DeviceIdentity::genuine(InstrumentKind::FreqMeter));

    // A fixed input frequency (replacing any source). Starts at 0 Hz.
    void setInputFrequency(double hz);
    // The input follows a source, such as a generator's output.
    void setInput(FrequencySource source);
    double inputFrequency() const;

    // Adds a seeded jitter of up to +-counts to every count of a signal present (0: none, the
    // default).
    void setCountJitter(int counts) { m_jitter = counts; }
    // Forces the state bit, or (nullopt) lets it follow the input.
    void setStateBit(std::optional<bool> forced) { m_forcedState = forced; }

    float coefficient() const { return m_coefficient.readFloat(kCoefficientAddress); }
    void setCoefficient(float value) { m_coefficient.writeFloat(kCoefficientAddress, value); }

    bool measuring() const { return m_measuring; }

  private:
    void receive(const CommandFrame& request) override;
    CommandFrame currentAnswer() override;
    void resetVolatile() override;
    CommandFrame measure() const;

    const SimClock& m_clock;
    std::uint64_t m_seed;
    FrequencySource m_source;
    int m_jitter = 0;
    std::optional<bool> m_forcedState;
    ByteMemory m_coefficient{kCoefficientAddress, 4};
    bool m_measuring = false;
    std::uint8_t m_measureSequence = 0;
};

}  // namespace vantrel::sim
