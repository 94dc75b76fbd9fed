#include "logger/logger_filter.h"

#include <algorithm>
#include <cstddef>

namespace vantrel {

namespace {

using Ring = std::array<float, kFilterRingSize>;

// m: the smallest of positions 0..n-1, M: the largest of the others, the highest position
// winning ties for both. One pass finds the smallest and the largest position; they coincide
// only when all n values are equal, and then m = n - 1 and M = n - 2.
struct Extremes {
    std::size_t m, M;
};
Extremes extremes(const Ring& ring, std::size_t n) {
    std::size_t m = 0;
    std::size_t big = 0;
    float low = ring[0];
    float high = ring[0];
    for (std::size_t i = 1; i < n; ++i) {
        const float v = ring[i];
        if (v <= low) {
            m = i;
            low = v;
        }
        if (v >= high) {
            big = i;
            high = v;
        }
    }
    if (big == m) {
        return {n - 1, n - 2};
    }
    return {m, big};
}

}  // namespace

int FilterLengthFor(int requested, int current) {
    if (requested >= kFilterMinLength && requested <= kFilterRingSize) {
        return requested;
    }
    return current;
}

void FilterStep(LoggerState& s, int length, bool excludeMinMax) {
    const auto n = static_cast<std::size_t>(std::clamp(length, kFilterMinLength, kFilterRingSize));
    if (s.Logger_FilterIndex >= n) {
        s.Logger_FilterIndex = 0;
    }
    const Ring& ring1 = s.Logger_FilterRing_CH1;
    const Ring& ring2 = s.Logger_FilterRing_CH2;
    s.Logger_FilterRing_CH1[s.Logger_FilterIndex] = s.Logger_RawSample_CH1;
    s.Logger_FilterRing_CH2[s.Logger_FilterIndex] = s.Logger_RawSample_CH2;

    // Positions nobody can be: with the exclusion off every position counts.
    Extremes x1{n, n};
    Extremes x2{n, n};
    if (excludeMinMax) {
        x1 = extremes(ring1, n);
        x2 = extremes(ring2, n);
    }
    // Both sums in one loop, each in ascending position order and in float, so that every
    // addition is rounded to a float.
    float sum1 = 0.0f;
    float sum2 = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        if (i != x1.m && i != x1.M) {
            sum1 += ring1[i];
        }
        if (i != x2.m && i != x2.M) {
            sum2 += ring2[i];
        }
    }
    const auto count = static_cast<double>(excludeMinMax ? n - 2 : n);
    s.Logger_Average_CH1 = static_cast<float>(double{sum1} / count);
    s.Logger_Average_CH2 = static_cast<float>(double{sum2} / count);
    ++s.Logger_FilterIndex;
}

}  // namespace vantrel
