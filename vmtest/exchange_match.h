// How the reports a program got line up with what went over the wire.
#pragma once

#include <cstdint>
#include <vector>

namespace vantrel::vmtest {

using Reports = std::vector<std::vector<std::uint8_t>>;

// How many of `wire` have to be skipped to find all of `got` in it, in the same order; -1 when
// that is not possible (a report of `got` that `wire` lacks, or one out of order).
inline int Skipped(const Reports& wire, const Reports& got) {
    std::size_t w = 0;
    for (const auto& report : got) {
        while (w < wire.size() && wire[w] != report) {
            ++w;
        }
        if (w == wire.size()) {
            return -1;
        }
        ++w;
    }
    return static_cast<int>(wire.size() - got.size());
}

}  // namespace vantrel::vmtest
