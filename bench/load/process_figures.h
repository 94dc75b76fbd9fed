// What a process costs, read from the kernel: CPU time used (getrusage, user + system) and its
// sleeps, and its
// resident memory now and at its peak (/proc/self/status, VmRSS and VmHWM).
#pragma once

#include <cstdint>

namespace vantrel::load {

// User plus system CPU time of the calling process so far, in seconds.
double CpuSeconds();

// The CPU time split, and the times the process went to sleep (voluntary context switches:
// each one is a wake-up of the event loop afterwards).
struct CpuUse {
    double user = 0;    // seconds
    double system = 0;  // seconds
    long sleeps = 0;
};
CpuUse CpuUseNow();

// Resident set size now (VmRSS) and its high-water mark (VmHWM), in kilobytes; 0 when the
// status file cannot be read.
std::int64_t ResidentKb();
std::int64_t PeakResidentKb();

// Bytes the heap (malloc) holds in use now, in kilobytes.
std::int64_t HeapInUseKb();

}  // namespace vantrel::load
