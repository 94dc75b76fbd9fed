#include "bench/load/process_figures.h"

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace vantrel::load {

namespace {

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The value of a "Name:   1234 kB" line of /proc/self/status. Read with stdio into a fixed
// buffer: the soak samples it every second and must not allocate as it goes.
std::int64_t statusKb(const char* name) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return 0;
    }
    const std::size_t length = std::strlen(name);
    char line[256];
    std::int64_t kb = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            long long value = 0;
            if (std::sscanf(line + length + 1, "%lld", &value) == 1) {
                kb = value;
            }
            break;
        }
    }
    std::fclose(f);
    return kb;
}

}  // namespace

double CpuSeconds() {
    const CpuUse use = CpuUseNow();
    return use.user + use.system;
}

CpuUse CpuUseNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuUse{seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_nvcsw};
}

std::int64_t ResidentKb() {
    return statusKb("VmRSS");
}

std::int64_t PeakResidentKb() {
    return statusKb("VmHWM");
}

std::int64_t HeapInUseKb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>((info.uordblks + info.hblkhd) / 1024);
}

}  // namespace vantrel::load
