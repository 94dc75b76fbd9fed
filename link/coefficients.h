// The calibration coefficients the logger and the frequency meter hold: single-precision floats,
// little-endian, in the instrument's byte memory, read and written one byte per frame.
//
// Read, one exchange per byte, in the kind's read buffer:
//   command 5: 5, NextSequence, address low, address high, 0, bytes 5 and 6 as the last answer
//   read into the buffer left them, checksum; then the answer is read into the same buffer, and
//   its byte 4 is the byte at that address.
// Write, one frame per byte, in the kind's write buffer; no answer is read:
//   command 6: 6, NextSequence, address low, address high, the byte, 0, 0, checksum.
#pragma once

#include <array>
#include <cstdint>

#include "link/link.h"

namespace vantrel {

using CoefficientBytes = std::array<std::uint8_t, 4>;  // byte 0 = least significant

// A coefficient in use lies within this window, both ends included.
inline constexpr float kCoefficientMin = 0.75f;
inline constexpr float kCoefficientMax = 1.25f;
// True within the window; false for not-a-number.
bool InCoefficientWindow(float k);

float CoefficientFromBytes(const CoefficientBytes& bytes);
CoefficientBytes BytesOfCoefficient(float k);

// Reads the four bytes from `address` up into `bytes`, stopping at the first failed transfer.
// Returns the number of bytes read (4 when all came); bytes not read are left as they were.
int ReadCoefficientBytes(Link& link, InstrumentKind kind, CommandFrame& readFrame,
                         std::uint16_t address, CoefficientBytes& bytes);

// Writes the four bytes from `address` up, stopping at the first failed write. Returns the
// number of bytes written.
int WriteCoefficientBytes(Link& link, InstrumentKind kind, CommandFrame& writeFrame,
                          std::uint16_t address, const CoefficientBytes& bytes);

}  // namespace vantrel
