/*
 * Keeps a block of bytes in a vector and builds floats from single checked read() and write()
 * calls, so a float that only partly overlaps the block reads 0xFF for the missing bytes and
 * stores just those that fit.
 */
#include "sim/byte_memory.h"

#include <bit>

namespace vantrel::sim {

ByteMemory::ByteMemory(std::uint16_t firstAddress, std::size_t size, std::uint8_t fill)
    : m_first(firstAddress), m_bytes(size, fill) {}

bool ByteMemory::contains(std::uint16_t address) const {
    // With first address 16 and size 4, address 19 gives offset 3 and passes, while 20 gives 4 and
    // fails.
    return address >= m_first && static_cast<std::size_t>(address - m_first) < m_bytes.size();
}

std::uint8_t ByteMemory::read(std::uint16_t address) const {
    return contains(address) ? m_bytes[static_cast<std::size_t>(address - m_first)] : kUnmapped;
}

bool ByteMemory::write(std::uint16_t address, std::uint8_t value) {
    if (!contains(address)) {
        return false;
    }
    m_bytes[static_cast<std::size_t>(address - m_first)] = value;
    return true;
}

void ByteMemory::fill(std::uint8_t value) {
    for (std::uint8_t& b : m_bytes) {
        b = value;
    }
}

float ByteMemory::readFloat(std::uint16_t address) const {
    std::uint32_t bits = 0;
    for (unsigned i = 0; i < 4; ++i) {
        // Byte i lands at bit 8 * i: the bytes 00 00 80 3F become 0x3F800000, which is 1.0f.
        bits |= static_cast<std::uint32_t>(read(static_cast<std::uint16_t>(address + i)))
                << (8 * i);
    }
    return std::bit_cast<float>(bits);
}

void ByteMemory::writeFloat(std::uint16_t address, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (unsigned i = 0; i < 4; ++i) {
        write(static_cast<std::uint16_t>(address + i), static_cast<std::uint8_t>(bits >> (8 * i)));
    }
}

}  // namespace vantrel::sim
