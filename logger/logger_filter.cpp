#include "logger/logger_filter.h"

#include <algorithm>
#include <cstddef>

namespace vantrel {

namespace {

float average(const std::array<float, kFilterRingSize>& ring, int n, bool excludeMinMax) {
    int m = 0;
    for (int i = 1; i < n; ++i) {
        if (ring[static_cast<std::size_t>(i)] <= ring[static_cast<std::size_t>(m)]) {
            m = i;
        }
    }
    int M = m == 0 ? 1 : 0;
    for (int i = M + 1; i < n; ++i) {
        if (i != m && ring[static_cast<std::size_t>(i)] >= ring[static_cast<std::size_t>(M)]) {
            M = i;
        }
    }
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (excludeMinMax && (i == m || i == M)) {
            continue;
        }
        sum = static_cast<float>(double{sum} + double{ring[static_cast<std::size_t>(i)]});
    }
    const int count = excludeMinMax ? n - 2 : n;
    return static_cast<float>(double{sum} / count);
}

}  // namespace

int FilterLengthFor(int requested, int current) {
    if (requested >= kFilterMinLength && requested <= kFilterRingSize) {
        return requested;
    }
    return current;
}

void FilterStep(LoggerState& s, int n, bool excludeMinMax) {
    n = std::clamp(n, kFilterMinLength, kFilterRingSize);
    if (s.Logger_FilterIndex >= n) {
        s.Logger_FilterIndex = 0;
    }
    const std::size_t at = s.Logger_FilterIndex;
    s.Logger_FilterRing_CH1[at] = s.Logger_RawSample_CH1;
    s.Logger_FilterRing_CH2[at] = s.Logger_RawSample_CH2;
    s.Logger_Average_CH1 = average(s.Logger_FilterRing_CH1, n, excludeMinMax);
    s.Logger_Average_CH2 = average(s.Logger_FilterRing_CH2, n, excludeMinMax);
    ++s.Logger_FilterIndex;
}

}  // namespace vantrel
