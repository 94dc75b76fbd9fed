// The clock vantrel-startup and its children read: CLOCK_MONOTONIC, one for all processes.
#pragma once

#include <cstdint>
#include <ctime>

namespace vantrel::startup {

inline std::int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace vantrel::startup
