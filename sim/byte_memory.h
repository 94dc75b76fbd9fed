// A block of byte-wide memory at a fixed address range, as the instruments expose it through
// their one-byte register commands. Addresses outside the block read as 0xFF (no memory there)
// and ignore writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel::sim {

class ByteMemory {
  public:
    static constexpr std::uint8_t kUnmapped = 0xFF;

    ByteMemory(std::uint16_t firstAddress, std::size_t size, std::uint8_t fill = 0);

    bool contains(std::uint16_t address) const;
    std::uint8_t read(std::uint16_t address) const;
    // False (and nothing changes) outside the block.
    bool write(std::uint16_t address, std::uint8_t value);
    void fill(std::uint8_t value);

    // A single-precision float at four consecutive addresses, least significant byte first.
    float readFloat(std::uint16_t address) const;
    void writeFloat(std::uint16_t address, float value);

  private:
    std::uint16_t m_first;
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace vantrel::sim
