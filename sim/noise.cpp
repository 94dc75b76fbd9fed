#include "sim/noise.h"

namespace vantrel::sim {
namespace {

// SplitMix64's finaliser: a bijective mix in which every input bit affects every output bit.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

}  // namespace

double NoiseAt(std::uint64_t seed, std::uint64_t stream, std::int64_t ms) {
    const std::uint64_t h = mix(mix(mix(seed) ^ stream) ^ static_cast<std::uint64_t>(ms));
    // The top 53 bits give a double in [0, 1) with every value equally likely.
    const double unit = static_cast<double>(h >> 11) * 0x1.0p-53;
    return unit * 2.0 - 1.0;
}

std::uint64_t DeriveSeed(std::uint64_t seed, std::uint64_t part) {
    return mix(seed ^ mix(part));
}

}  // namespace vantrel::sim
