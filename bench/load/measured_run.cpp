/*
 * Times one run on the Qt event loop and prints its result as a single text line. MeasureRun arms
 * two one-shot timers and then blocks in the loop: the first ends the warm-up by recording the
 * starting clock, CPU use and counters, the second takes the differences and quits the loop. In
 * between, a repeating timer follows resident memory. The callbacks write to locals of MeasureRun,
 * which stay alive while exec() runs.
 */
#include "bench/load/measured_run.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench/load/process_figures.h"

namespace vantrel::load {

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kSampleMs = 1000;

}  // namespace

// settings.seconds must exceed settings.warmup, since both timers count from the same moment: 20
// and 1 leave 19 measured seconds. Both are multiplied by 1000 as int, so neither may exceed
// INT_MAX / 1000.
RunFigures MeasureRun(const RunSettings& settings,
                      const std::function<std::vector<std::uint64_t>()>& counts) {
    RunFigures figures;
    Steady::time_point start;
    CpuUse cpuAtStart;
    std::vector<std::uint64_t> countsAtStart;

    QTimer sampler;
    sampler.setTimerType(Qt::CoarseTimer);
    sampler.setInterval(kSampleMs);
    QObject::connect(&sampler, &QTimer::timeout, [&figures] {
        const std::int64_t rss = ResidentKb();
        figures.rssMaxKb = std::max(figures.rssMaxKb, rss);
        figures.rssEndKb = rss;
        ++figures.rssSamples;
    });

    QTimer::singleShot(settings.warmup * 1000, Qt::PreciseTimer, [&] {
        start = Steady::now();
        cpuAtStart = CpuUseNow();
        countsAtStart = counts();
        figures.rssStartKb = ResidentKb();
        figures.rssMaxKb = figures.rssStartKb;
        figures.rssEndKb = figures.rssStartKb;
        figures.rssSamples = 1;
        sampler.start();
    });
    QTimer::singleShot(settings.seconds * 1000, Qt::PreciseTimer, [&] {
        // Read in the reverse order of the start, so that the wall time encloses the CPU interval,
        // which in turn encloses the counted one.
        const std::vector<std::uint64_t> countsAtEnd = counts();
        const CpuUse cpuAtEnd = CpuUseNow();
        figures.cpuSeconds = cpuAtEnd.user + cpuAtEnd.system - cpuAtStart.user - cpuAtStart.system;
        figures.systemSeconds = cpuAtEnd.system - cpuAtStart.system;
        figures.sleeps = cpuAtEnd.sleeps - cpuAtStart.sleeps;
        figures.measuredSeconds = std::chrono::duration<double>(Steady::now() - start).count();
        // A counter that had no value at the start is taken to have begun at zero.
        for (std::size_t i = 0; i < countsAtEnd.size(); ++i) {
            figures.counts.push_back(countsAtEnd[i] -
                                     (i < countsAtStart.size() ? countsAtStart[i] : 0));
        }
        sampler.stop();
        const std::int64_t rss = ResidentKb();
        figures.rssMaxKb = std::max(figures.rssMaxKb, rss);
        figures.rssEndKb = rss;
        figures.heapKb = HeapInUseKb();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    // Unlike the sampled maximum, this peak also covers start-up and the warm-up.
    figures.peakKb = PeakResidentKb();
    return figures;
}

void PrintFigures(const RunFigures& figures, const std::vector<std::string>& names,
                  const std::map<std::string, std::string>& extras) {
    std::printf(
        "figures seconds=%.6f cpu=%.6f cpu_system=%.6f sleeps=%ld peak_kb=%lld "
        "rss_start_kb=%lld rss_max_kb=%lld rss_end_kb=%lld rss_samples=%d heap_kb=%lld",
        figures.measuredSeconds, figures.cpuSeconds, figures.systemSeconds, figures.sleeps,
        static_cast<long long>(figures.peakKb), static_cast<long long>(figures.rssStartKb),
        static_cast<long long>(figures.rssMaxKb), static_cast<long long>(figures.rssEndKb),
        figures.rssSamples, static_cast<long long>(figures.heapKb));
    // Stops at the shorter list: a count without a name is left out.
    for (std::size_t i = 0; i < figures.counts.size() && i < names.size(); ++i) {
        std::printf(" %s=%llu", names[i].c_str(),
                    static_cast<unsigned long long>(figures.counts[i]));
    }
    for (const auto& [key, value] : extras) {
        std::printf(" %s=%s", key.c_str(), value.c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace vantrel::load
