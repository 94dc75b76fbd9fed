// What a process costs, read from the kernel: CPU time used (getrusage, user + system), and its
// resident memory now and at its peak (/proc/self/status, VmRSS and VmHWM).
#pragma once

#include <cstdint>

namespace vantrel::load {

// User plus system CPU time of the calling process so far, in seconds.
double cpuSeconds();

// Resident set size now (VmRSS) and its high-water mark (VmHWM), in kilobytes; 0 when the
// status file cannot be read.
std::int64_t residentKb();
std::int64_t peakResidentKb();

}  // namespace vantrel::load
