// Small helpers for talking to a simulated instrument the way the link does: whole reports in,
// whole reports out, frames written out as bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "link/command_frame.h"
#include "link/hid_device.h"

namespace vantrel::sim::testing {

// A request or answer from its first seven bytes, checksum added.
inline CommandFrame FrameOf(std::array<std::uint8_t, 7> bytes) {
    CommandFrame f{};
    std::copy(bytes.begin(), bytes.end(), f.begin());
    SetFrameChecksum(f);
    return f;
}

inline bool Send(HidDevice& device, const CommandFrame& frame) {
    HidFeatureReport report{};
    std::copy(frame.begin(), frame.end(), report.begin() + 1);
    return device.sendFeatureReport(report);
}

// The current answer, or nothing when the transfer fails.
inline std::optional<CommandFrame> Fetch(HidDevice& device) {
    HidFeatureReport report{};
    if (!device.getFeatureReport(report)) {
        return std::nullopt;
    }
    CommandFrame f{};
    std::copy(report.begin() + 1, report.end(), f.begin());
    return f;
}

// A one-byte register command (3 to 6) for a 16-bit address.
inline CommandFrame RegisterFrame(std::uint8_t code, std::uint8_t sequence, std::uint16_t address,
                                  std::uint8_t data = 0) {
    return FrameOf({code, sequence, static_cast<std::uint8_t>(address & 0xFF),
                    static_cast<std::uint8_t>(address >> 8), data, 0, 0});
}

}  // namespace vantrel::sim::testing
