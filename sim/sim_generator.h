// The generator's firmware: three outputs and a small register file.
//
// Outputs 1 and 2 each have a timer that toggles the output on a compare match, so a channel
// that takes its signal from the generator gives a square wave of
//   16 500 000 / (2 x N x (divider + 1)) Hz,
// N being the prescaler of the timer's code (0 stops the timer: no wave):
//   channel 1: code 1..5 -> N = 1, 8, 64, 256, 1024; 6 and 7 (external clock) -> stopped
//   channel 2: code c in 1..15 -> N = 2^(c - 1)
// Output 3, and output 1 or 2 while its source is the PC, carry a logic level instead.
//
// Commands:
//   2  control. Byte 2: bit 0 / bit 1 = output 1 / 2 takes the PC's level, bits 2, 3, 4 =
//      output 1, 2, 3 level HIGH, bit 5 = bytes 3..6 are channel 2's timer setting (clear:
//      channel 1's). The timer setting is applied only while that channel's source is the
//      generator, so a frame that switches a channel to the PC, or that only changes a level,
//      leaves both timers as they are whatever bytes 3..6 still hold.
//        channel 1 setting: byte 3 = control (0x42), byte 4 bits 0..2 = prescaler code,
//                           byte 5 = divider
//        channel 2 setting: byte 3 = 0x80 | prescaler code (bits 0..3), byte 4 = 0x10,
//                           byte 5 = divider, byte 6 = 0
//      Answer: the frame itself, echoed.
//   3  read one register, 4 write one: 256 bytes of RAM at addresses 0..255, 0 at power-up,
//      not connected to the outputs. Answer: the code, sequence and address, byte 4 = the byte
//      now at the address (0xFF above 255; writes there are ignored).
//   any other code: the request is echoed as the answer; nothing else changes.
// At power-up both timers are stopped, both channels take their signal from the generator and
// every level is LOW.
#pragma once

#include <array>
#include <cstdint>

#include "sim/byte_memory.h"
#include "sim/sim_instrument.h"

namespace vantrel::sim {

// What one output carries.
struct OutputSignal {
    bool square = false;       // a square wave; otherwise a fixed logic level
    double frequencyHz = 0.0;  // of the square wave; 0 for a level or a stopped timer
    bool high = false;         // the level, when not a square wave

    bool operator==(const OutputSignal&) const = default;
};

class SimGenerator : public SimInstrument {
  public:
    static constexpr double kBaseFrequencyHz = 16'500'000.0;

    explicit SimGenerator(
        DeviceIdentity identity = DeviceIdentity::genuine(InstrumentKind::Generator));

    // output is 1, 2 or 3 (std::out_of_range otherwise).
    OutputSignal output(int output) const;
    // The square wave's frequency on the output, 0 when it carries a level.
    double outputFrequency(int output) const;

    // The prescaler of a channel's code: 0 for a stopped timer. channel is 1 or 2.
    static int prescalerOf(int channel, int code);
    // 16 500 000 / (2 x N x (divider + 1)); 0 for N = 0.
    static double frequencyOf(int prescaler, int divider);

    std::uint8_t registerValue(std::uint16_t address) const { return m_registers.read(address); }

  private:
    struct Channel {
        bool fromPc = false;
        bool high = false;
        int prescalerCode = 0;
        int divider = 0;
    };

    void receive(const CommandFrame& request) override;
    void resetVolatile() override;
    void control(const CommandFrame& request);

    std::array<Channel, 2> m_channels{};
    bool m_output3High = false;
    ByteMemory m_registers{0, 256};
};

}  // namespace vantrel::sim
