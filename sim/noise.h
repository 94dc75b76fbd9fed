// Seeded noise without state: the value is a hash of the seed, a stream number and the time in
// milliseconds, so the same seed and the same clock readings give the same noise however often
// and in whatever order the models are read.
#pragma once

#include <cstdint>

namespace vantrel::sim {

// Uniformly distributed in [-1, 1].
double NoiseAt(std::uint64_t seed, std::uint64_t stream, std::int64_t ms);

// A seed for a part of the bench, derived from the bench's seed (so that the logger's and the
// meter's noise are not the same sequence).
std::uint64_t DeriveSeed(std::uint64_t seed, std::uint64_t part);

}  // namespace vantrel::sim
