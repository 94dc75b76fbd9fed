// The 8-byte command and answer frame of the instruments and its checksum.
//
//   byte 0  command code (1..6); in an answer the code of the command answered, 1 = measurement
//   byte 1  sequence number of the sender's counter; never examined in an answer
//   byte 2..6  payload; for commands 3..6: address low (2), address high (3), data byte (4)
//   byte 7  checksum = ((b2 + b3 + b4 + b5 + b6) mod 256) XOR 0xFF
//
// Bytes 0 and 1 are not covered by the checksum.
#pragma once

#include <array>
#include <cstdint>

namespace vantrel {

using CommandFrame = std::array<std::uint8_t, 8>;

enum class InstrumentKind { Logger = 0, Generator = 1, FreqMeter = 2 };
inline constexpr int kInstrumentKinds = 3;

// Command codes.
namespace command {
inline constexpr std::uint8_t Measure = 1;
inline constexpr std::uint8_t Control = 2;  // logger mode, generator control
inline constexpr std::uint8_t RegisterRead = 3;
inline constexpr std::uint8_t RegisterWrite = 4;
inline constexpr std::uint8_t CoefficientRead = 5;
inline constexpr std::uint8_t CoefficientWrite = 6;
}  // namespace command

// The checksum of bytes 2..6.
std::uint8_t FrameChecksum(const CommandFrame& frame);
// Overwrites byte 7 with the checksum of bytes 2..6.
void SetFrameChecksum(CommandFrame& frame);
// True when byte 7 equals the checksum of bytes 2..6.
bool CheckAnswer(const CommandFrame& frame);
// The address of commands 3..6: low byte in byte 2, high byte in byte 3.
void PutFrameAddress(CommandFrame& frame, std::uint16_t address);

}  // namespace vantrel
