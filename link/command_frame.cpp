/*
 * Fills in and checks the address and checksum bytes of a frame; the checksum goes on last, since
 * it covers the address and data.
 */
#include "link/command_frame.h"

namespace vantrel {

void PutFrameAddress(CommandFrame& frame, std::uint16_t address) {
    frame[2] = static_cast<std::uint8_t>(address & 0xFF);
    frame[3] = static_cast<std::uint8_t>(address >> 8);
}

std::uint8_t FrameChecksum(const CommandFrame& frame) {
    unsigned sum = 0;
    for (int i = 2; i <= 6; ++i) {
        sum += frame[static_cast<std::size_t>(i)];
    }
    // A payload of 0x10, 0x01, 0, 0, 0 sums to 0x11 and gives 0xEE.
    return static_cast<std::uint8_t>((sum & 0xFFu) ^ 0xFFu);
}

void SetFrameChecksum(CommandFrame& frame) {
    frame[7] = FrameChecksum(frame);
}

bool CheckAnswer(const CommandFrame& frame) {
    return frame[7] == FrameChecksum(frame);
}

}  // namespace vantrel
