/*
 * Simulates the logger by turning waveforms and a clock into answer bytes. receive() handles a
 * command at once, except that a measure command only notes its sequence number and the start of
 * the peak window. While measuring, each get-feature request that reaches currentAnswer() runs
 * measure(), which samples the inputs, converts the volts to codes and moves the peak window on.
 */
#include "sim/sim_logger.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sim/noise.h"

namespace vantrel::sim {
namespace {

// Noise streams: a plain sample, the low and the high peak, per input.
constexpr std::uint64_t kSampleStream = 0;
// The input's index, 0 or 1, is added to these, so the streams are 0 and 1, 2 and 3, 4 and 5 and
// do not overlap.
constexpr std::uint64_t kLowStream = 2;
constexpr std::uint64_t kHighStream = 4;

std::size_t indexOf(int input) {
    if (input != 1 && input != 2) {
        throw std::out_of_range("the logger has inputs 1 and 2");
    }
    return static_cast<std::size_t>(input - 1);
}

std::uint16_t coefficientAddress(int input) {
    return static_cast<std::uint16_t>(SimLogger::kCoefficientAddress + 4 * indexOf(input));
}

// The converter: the nearest code, clipped to 0..maxCode.
int toCode(double volts, int divisor, int maxCode) {
    // At 8 bits, 1 V gives 256 / 7.5315 = 33.99, so code 34, while full scale gives 256 and is
    // clipped to 255. Negative volts give 0. Clipping before the cast keeps large values within
    // int.
    const double code = std::round(volts * divisor / SimLogger::kFullScaleVolts);
    return static_cast<int>(std::clamp(code, 0.0, static_cast<double>(maxCode)));
}
std::uint8_t code8(double volts) {
    return static_cast<std::uint8_t>(toCode(volts, 256, 255));
}
// 3 V gives code 408 = 0x198, stored as 0x98 then 0x01.
void putCode10(CommandFrame& frame, std::size_t at, double volts) {
    const int code = toCode(volts, 1024, 1023);
    frame[at] = static_cast<std::uint8_t>(code & 0xFF);
    frame[at + 1] = static_cast<std::uint8_t>(code >> 8);
}

double seconds(std::int64_t ms) {
    return static_cast<double>(ms) / 1000.0;
}

}  // namespace

// The clock is kept by reference and must outlive the logger. The coefficients are set here and
// not in resetVolatile(), which is why they survive a power-up.
SimLogger::SimLogger(const SimClock& clock, std::uint64_t seed, DeviceIdentity identity)
    : SimInstrument(InstrumentKind::Logger, std::move(identity)), m_clock(clock), m_seed(seed) {
    m_inputs.fill(Waveform::dc(0.0));
    setCoefficient(1, 1.0f);
    setCoefficient(2, 1.0f);
}

void SimLogger::setInput(int input, const Waveform& signal) {
    m_inputs[indexOf(input)] = signal;
}

const Waveform& SimLogger::input(int input) const {
    return m_inputs[indexOf(input)];
}

float SimLogger::coefficient(int input) const {
    return m_coefficients.readFloat(coefficientAddress(input));
}

void SimLogger::setCoefficient(int input, float value) {
    m_coefficients.writeFloat(coefficientAddress(input), value);
}

void SimLogger::resetVolatile() {
    m_mode = 0;
    m_measuring = false;
    m_measureSequence = 0;
}

void SimLogger::receive(const CommandFrame& request) {
    // Any command ends measuring; otherwise currentAnswer() would overwrite the answer set below
    // with a measurement.
    m_measuring = false;
    switch (request[0]) {
        case command::Measure:
            m_measuring = true;
            m_measureSequence = request[1];
            m_peakFrom = m_clock.milliseconds();
            break;
        case command::Control:
            // The mask drops the other bits: 0x0E is taken and answered as 0x06.
            m_mode = static_cast<std::uint8_t>(request[2] & (kInput2 | kEightBit | kPeak));
            setAnswer({command::Control, request[1], m_mode, 0, 0, 0, 0, 0});
            break;
        case command::CoefficientRead:
            answerRegister(request, m_coefficients, false);
            break;
        case command::CoefficientWrite:
            answerRegister(request, m_coefficients, true);
            break;
        default:
            answerUnknown(request);
            break;
    }
}

CommandFrame SimLogger::currentAnswer() {
    if (m_measuring) {
        setAnswer(measure());
    }
    return lastAnswer();
}

double SimLogger::sampleAt(int input, std::int64_t ms) const {
    const Waveform& w = m_inputs[indexOf(input)];
    const std::uint64_t stream = kSampleStream + indexOf(input);
    return ValueAt(w, seconds(ms)) + w.noise * NoiseAt(m_seed, stream, ms);
}

Span SimLogger::peakOver(int input, std::int64_t from, std::int64_t to) const {
    const Waveform& w = m_inputs[indexOf(input)];
    Span span = SpanOver(w, seconds(from), seconds(to));
    const std::size_t i = indexOf(input);
    // The absolute value makes a non-negative noise level only widen the span, never narrow it.
    span.low -= w.noise * std::abs(NoiseAt(m_seed, kLowStream + i, to));
    span.high += w.noise * std::abs(NoiseAt(m_seed, kHighStream + i, to));
    return span;
}

CommandFrame SimLogger::measure() {
    const std::int64_t now = m_clock.milliseconds();
    // If the clock reads earlier than the window's start, the window shrinks to the single moment
    // now instead of running backwards.
    const std::int64_t from = std::min(m_peakFrom, now);
    m_peakFrom = now;
    CommandFrame f{command::Measure, m_measureSequence,
                   static_cast<std::uint8_t>(m_mode | kSamplesPresent)};
    const bool eightBit = (m_mode & kEightBit) != 0;
    const bool peak = (m_mode & kPeak) != 0;
    // Four one-byte peaks fit both inputs, so the input bit has no effect on the samples here.
    if (eightBit && peak) {
        const Span one = peakOver(1, from, now);
        const Span two = peakOver(2, from, now);
        f[3] = code8(one.low);
        f[4] = code8(one.high);
        f[5] = code8(two.low);
        f[6] = code8(two.high);
    } else if (eightBit) {
        f[3] = f[4] = code8(sampleAt(1, now));
        f[5] = f[6] = code8(sampleAt(2, now));
    } else if (peak) {
        // Ten-bit peaks take two bytes each, leaving room for one input: mode 0x05 reports input
        // 2, 0x04 input 1.
        const Span s = peakOver((m_mode & kInput2) != 0 ? 2 : 1, from, now);
        putCode10(f, 3, s.low);
        putCode10(f, 5, s.high);
    } else {
        putCode10(f, 3, sampleAt(1, now));
        putCode10(f, 5, sampleAt(2, now));
    }
    return f;
}

}  // namespace vantrel::sim
