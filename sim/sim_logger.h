// The logger's firmware: two analog inputs, a mode byte and the coefficient memory.
//
// Commands:
//   1  measure. From then on every get-feature request returns a fresh measurement answer
//      taken at that moment on the clock: byte 0 = 1, byte 1 = the sequence number of the
//      command 1, byte 2 = the mode byte with bits 3 and 4 set (samples present), bytes 3..6
//      the samples (below). The payload of command 1 is ignored.
//   2  mode: byte 2 bit 0 = input 2 selected, bit 1 = 8-bit resolution, bit 2 = peak detector;
//      bits 3..7 are ignored. Answer: 2, sequence, the mode taken, 0, 0, 0, 0. Measuring stops
//      until the next command 1.
//   5  read one byte of the coefficient memory; 6 write one byte. The memory holds two floats,
//      input 1 at addresses 16..19 and input 2 at 20..23, least significant byte first, 1.0f
//      each when new and kept across power-up. Answer: the code, sequence and address,
//      byte 4 = the byte now at the address (0xFF outside 16..23; writes there are ignored).
//   any other code: the request is echoed as the answer; nothing else changes.
//
// Samples (K = 7.5315 V full scale; a voltage is converted to the nearest code and clipped to
// the converter's range, 0..255 at 8 bits, 0..1023 at 10 bits; words are little-endian):
//   8-bit:                  bytes 3, 4 = input 1, bytes 5, 6 = input 2 (one sample each, twice)
//   8-bit, peak:            3 = input 1 low, 4 = input 1 high, 5 = input 2 low, 6 = input 2 high
//   10-bit:                 word 3..4 = input 1, word 5..6 = input 2
//   10-bit, peak:           word 3..4 = low, word 5..6 = high of the selected input (bit 0)
// A plain sample is the input's value at the moment of the answer plus noise. The peak
// detector watches the input from the previous measurement answer (or from command 1) up to
// this one and reports the lowest and highest value, widened by the noise peaks it caught.
// Noise is seeded (noise.h): the same seed and clock readings give the same bytes.
#pragma once

#include <array>
#include <cstdint>

#include "sim/byte_memory.h"
#include "sim/sim_clock.h"
#include "sim/sim_instrument.h"
#include "sim/waveform.h"

namespace vantrel::sim {

class SimLogger : public SimInstrument {
  public:
    static constexpr double kFullScaleVolts = 7.5315;
    static constexpr std::uint16_t kCoefficientAddress = 16;  // input 1; input 2 at +4

    // Mode byte bits.
    static constexpr std::uint8_t kInput2 = 0x01;
    static constexpr std::uint8_t kEightBit = 0x02;
    static constexpr std::uint8_t kPeak = 0x04;
    static constexpr std::uint8_t kSamplesPresent = 0x18;

    SimLogger(const SimClock& clock, std::uint64_t seed,
              DeviceIdentity identity = DeviceIdentity::genuine(InstrumentKind::Logger));

    // input is 1 or 2 (std::out_of_range otherwise). Both start as 0 V DC with the default
    // noise.
    void setInput(int input, const Waveform& signal);
    const Waveform& input(int input) const;

    // The coefficient stored for an input (1 or 2).
    float coefficient(int input) const;
    void setCoefficient(int input, float value);

    std::uint8_t mode() const { return m_mode; }
    bool measuring() const { return m_measuring; }

  private:
    void receive(const CommandFrame& request) override;
    CommandFrame currentAnswer() override;
    void resetVolatile() override;

    CommandFrame measure();
    // The input's value at the clock reading plus its noise, in volts.
    double sampleAt(int input, std::int64_t ms) const;
    // Lowest and highest value of the input over [from, to] with the noise peaks caught.
    Span peakOver(int input, std::int64_t from, std::int64_t to) const;

    const SimClock& m_clock;
    std::uint64_t m_seed;
    std::array<Waveform, 2> m_inputs{};
    ByteMemory m_coefficients{kCoefficientAddress, 8};
    std::uint8_t m_mode = 0;
    bool m_measuring = false;
    std::uint8_t m_measureSequence = 0;
    std::int64_t m_peakFrom = 0;  // the peak detector's window starts here
};

}  // namespace vantrel::sim
