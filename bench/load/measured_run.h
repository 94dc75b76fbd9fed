// One timed run on the Qt event loop, the part both runs of vantrel-load share: a warm-up, then
// the measured part, whose ticks, CPU time and resident memory are taken. The figures are
// handed to the parent process as one line of key=value words on standard output.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vantrel::load {

struct RunSettings {
    int seconds = 20;   // the whole run, warm-up included
    int warmup = 1;     // seconds before the measured part starts
    bool held = false;  // the window's two charts held from the start (their "Пауза" entries)
    bool direct = false;  // the window calls the instruments directly, without their workers
    std::string mqtt;     // the window also publishes to this broker (empty: it does not)
};

struct RunFigures {
    double measuredSeconds = 0;         // wall time of the measured part
    std::vector<std::uint64_t> counts;  // of each counter (ticks, replots), in the measured part
    double cpuSeconds = 0;              // user + system, in the measured part
    double systemSeconds = 0;           // of it, system
    long sleeps = 0;                    // voluntary context switches in the measured part
    std::int64_t peakKb = 0;            // VmHWM at the end: the whole process's peak
    std::int64_t heapKb = 0;            // malloc's bytes in use when the measured part ends
    std::int64_t rssStartKb = 0;        // VmRSS when the measured part starts
    std::int64_t rssMaxKb = 0;          // largest VmRSS sampled in the measured part
    std::int64_t rssEndKb = 0;          // VmRSS when it ends
    int rssSamples = 0;                 // one a second, the first at the start
};

// Runs the event loop of the application (which must exist) for settings.seconds and returns
// when the loop has stopped. counts() gives the running value of each counter measured (timer
// ticks, replots); it is read when the measured part starts and when it ends.
RunFigures MeasureRun(const RunSettings& settings,
                      const std::function<std::vector<std::uint64_t>()>& counts);

// Writes the figures line: "figures key=value ..." with the run's figures, each count under
// its name (names[i] for counts[i]), and the extras.
void PrintFigures(const RunFigures& figures, const std::vector<std::string>& names,
                  const std::map<std::string, std::string>& extras);

}  // namespace vantrel::load
