/*
 * Converts a coefficient between a float and its four little-endian bytes, and moves those bytes
 * over the link one frame at a time. Both transfer loops build each request in the caller's frame
 * with the checksum last, and return how far they got.
 */
#include "link/coefficients.h"

#include <bit>

namespace vantrel {

bool InCoefficientWindow(float k) {
    // Comparisons with not-a-number are false, so it needs no test of its own.
    return k >= kCoefficientMin && k <= kCoefficientMax;
}

float CoefficientFromBytes(const CoefficientBytes& bytes) {
    // Low byte first: 00 00 80 3F gives 0x3F800000, which is 1.0f.
    const std::uint32_t word = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
                               (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
    return std::bit_cast<float>(word);
}

CoefficientBytes BytesOfCoefficient(float k) {
    const auto word = std::bit_cast<std::uint32_t>(k);
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

int ReadCoefficientBytes(Link& link, InstrumentKind kind, CommandFrame& readFrame,
                         std::uint16_t address, CoefficientBytes& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        readFrame[0] = command::CoefficientRead;
        readFrame[1] = link.NextSequence(kind);
        PutFrameAddress(readFrame, static_cast<std::uint16_t>(address + i));
        readFrame[4] = 0;
        SetFrameChecksum(readFrame);
        // The answer overwrites the request, so the fields must be set again on the next pass;
        // bytes 5 and 6 carry over into the next checksum.
        if (!link.WriteFrame(kind, readFrame) || !link.ReadFrame(kind, readFrame)) {
            return static_cast<int>(i);
        }
        bytes[i] = readFrame[4];
    }
    return static_cast<int>(bytes.size());
}

int WriteCoefficientBytes(Link& link, InstrumentKind kind, CommandFrame& writeFrame,
                          std::uint16_t address, const CoefficientBytes& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        writeFrame[0] = command::CoefficientWrite;
        writeFrame[1] = link.NextSequence(kind);
        PutFrameAddress(writeFrame, static_cast<std::uint16_t>(address + i));
        writeFrame[4] = bytes[i];
        writeFrame[5] = 0;
        writeFrame[6] = 0;
        SetFrameChecksum(writeFrame);
        // Failing at i = 2 returns 2: the frames for the first two bytes have already gone out and
        // are not undone.
        if (!link.WriteFrame(kind, writeFrame)) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(bytes.size());
}

}  // namespace vantrel
