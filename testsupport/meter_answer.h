// The frequency meter's measurement answer, for tests and benchmarks:
//   {1, sequence, state bit, raw count LSB .. MSB (signed 32-bit), checksum}.
#pragma once

#include <cstdint>

#include "link/command_frame.h"

namespace vantrel::testing {

inline CommandFrame MeterAnswer(std::int32_t raw, bool stateBit = false,
                                std::uint8_t sequence = 0) {
    const auto bits = static_cast<std::uint32_t>(raw);
    CommandFrame f{command::Measure,
                   sequence,
                   static_cast<std::uint8_t>(stateBit ? 0x01 : 0x00),
                   static_cast<std::uint8_t>(bits),
                   static_cast<std::uint8_t>(bits >> 8),
                   static_cast<std::uint8_t>(bits >> 16),
                   static_cast<std::uint8_t>(bits >> 24),
                   0};
    SetFrameChecksum(f);
    return f;
}

}  // namespace vantrel::testing
