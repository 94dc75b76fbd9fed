/*
 * Simulates a counter whose reading is computed when the answer is fetched, not when the command
 * arrives. receive() notes the measure command and its sequence number, or answers a coefficient
 * access at once; currentAnswer() then calls measure() for as long as m_measuring holds. The
 * source and the coefficient survive resetVolatile().
 */
#include "sim/sim_freq_meter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sim/noise.h"

namespace vantrel::sim {

SimFreqMeter::SimFreqMeter(const SimClock& clock, std::uint64_t seed, DeviceIdentity identity)
    : SimInstrument(InstrumentKind::FreqMeter, std::move(identity)),
      m_clock(clock),
      m_seed(seed),
      m_source([] { return 0.0; }) {
    setCoefficient(1.0f);
}

void SimFreqMeter::setInputFrequency(double hz) {
    m_source = [hz] { return hz; };
}

void SimFreqMeter::setInput(FrequencySource source) {
    // An empty std::function would throw when called, so a source of 0 Hz takes its place.
    m_source = source ? std::move(source) : FrequencySource([] { return 0.0; });
}

double SimFreqMeter::inputFrequency() const {
    const double hz = m_source();
    return std::isfinite(hz) && hz > 0.0 ? hz : 0.0;
}

void SimFreqMeter::resetVolatile() {
    m_measuring = false;
    m_measureSequence = 0;
}

void SimFreqMeter::receive(const CommandFrame& request) {
    // Any command ends measuring, even an unknown one; only Measure sets it again.
    m_measuring = false;
    switch (request[0]) {
        case command::Measure:
            m_measuring = true;
            m_measureSequence = request[1];
            break;
        case command::CoefficientRead:
            answerRegister(request, m_coefficient, false);
            break;
        case command::CoefficientWrite:
            answerRegister(request, m_coefficient, true);
            break;
        default:
            answerUnknown(request);
            break;
    }
}

CommandFrame SimFreqMeter::currentAnswer() {
    if (m_measuring) {
        setAnswer(measure());
    }
    return lastAnswer();
}

CommandFrame SimFreqMeter::measure() const {
    const double hz = inputFrequency();
    double count = std::round(hz);
    if (hz > 0.0 && m_jitter != 0) {
        const double n = NoiseAt(m_seed, 0, m_clock.milliseconds());
        count += std::round(n * m_jitter);
    }
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    // Clamped before the cast, since converting an out-of-range double to int32 is undefined;
    // jitter can also push a low count below 0.
    count = std::min(std::max(count, 0.0), kMax);
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(count));
    // Unless forced, it follows the frequency and not the count: 0.3 Hz without jitter gives count
    // 0 with the bit set.
    const bool state = m_forcedState.value_or(hz > 0.0);
    return {command::Measure,
            m_measureSequence,
            static_cast<std::uint8_t>(state ? 1 : 0),
            static_cast<std::uint8_t>(bits),
            static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 24),
            0};
}

}  // namespace vantrel::sim
