/*
 * Simulates a generator with three outputs. receive() passes a control frame to control(), which
 * updates the channel state and echoes the request; output() works out the signal from that state
 * when asked, so nothing runs in between. The register memory is separate and does not affect the
 * outputs.
 */
#include "sim/sim_generator.h"

#include <stdexcept>

namespace vantrel::sim {
namespace {

constexpr std::uint8_t kOut1FromPc = 0x01;
constexpr std::uint8_t kOut2FromPc = 0x02;
constexpr std::uint8_t kOut1High = 0x04;
constexpr std::uint8_t kOut2High = 0x08;
constexpr std::uint8_t kOut3High = 0x10;
constexpr std::uint8_t kChannel2Setting = 0x20;

}  // namespace

SimGenerator::SimGenerator(DeviceIdentity identity)
    : SimInstrument(InstrumentKind::Generator, std::move(identity)) {}

int SimGenerator::prescalerOf(int channel, int code) {
    if (channel == 1) {
        // Codes 0, 6 and 7 have prescaler 0, which frequencyOf() turns into 0 Hz.
        constexpr std::array<int, 8> kChannel1 = {0, 1, 8, 64, 256, 1024, 0, 0};
        return kChannel1[static_cast<std::size_t>(code & 0x07)];
    }
    const int c = code & 0x0F;
    // Powers of two: code 1 gives 1, code 4 gives 8, code 15 gives 16384.
    return c == 0 ? 0 : 1 << (c - 1);
}

double SimGenerator::frequencyOf(int prescaler, int divider) {
    if (prescaler <= 0) {
        return 0.0;
    }
    // Prescaler 8 and divider 124 divide the base frequency by 2 * 8 * 125 = 2000; the + 1 keeps
    // divider 0 valid.
    return kBaseFrequencyHz / (2.0 * prescaler * (divider + 1));
}

OutputSignal SimGenerator::output(int output) const {
    if (output == 3) {
        return {false, 0.0, m_output3High};
    }
    if (output != 1 && output != 2) {
        throw std::out_of_range("the generator has outputs 1, 2 and 3");
    }
    const Channel& ch = m_channels[static_cast<std::size_t>(output - 1)];
    if (ch.fromPc) {
        return {false, 0.0, ch.high};
    }
    return {true, frequencyOf(prescalerOf(output, ch.prescalerCode), ch.divider), false};
}

double SimGenerator::outputFrequency(int output) const {
    return this->output(output).frequencyHz;
}

void SimGenerator::resetVolatile() {
    m_channels = {};
    m_output3High = false;
    m_registers.fill(0);
}

void SimGenerator::control(const CommandFrame& request) {
    const std::uint8_t flags = request[2];
    Channel& one = m_channels[0];
    Channel& two = m_channels[1];
    one.fromPc = (flags & kOut1FromPc) != 0;
    two.fromPc = (flags & kOut2FromPc) != 0;
    one.high = (flags & kOut1High) != 0;
    two.high = (flags & kOut2High) != 0;
    m_output3High = (flags & kOut3High) != 0;
    // Each frame sets the source and level flags of both channels, but the prescaler and divider
    // of one at most; byte 5 holds the divider for either.
    if ((flags & kChannel2Setting) != 0) {
        // With fromPc set, the channel keeps its stored prescaler and divider, which apply again
        // if a later frame for the other channel clears the flag.
        if (!two.fromPc) {
            two.prescalerCode = request[3] & 0x0F;
            two.divider = request[5];
        }
    } else if (!one.fromPc) {
        one.prescalerCode = request[4] & 0x07;
        one.divider = request[5];
    }
    setAnswer(request);
}

void SimGenerator::receive(const CommandFrame& request) {
    switch (request[0]) {
        case command::Control:
            control(request);
            break;
        case command::RegisterRead:
            answerRegister(request, m_registers, false);
            break;
        case command::RegisterWrite:
            answerRegister(request, m_registers, true);
            break;
        default:
            answerUnknown(request);
            break;
    }
}

}  // namespace vantrel::sim
