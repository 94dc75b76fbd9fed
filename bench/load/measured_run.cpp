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

RunFigures measureRun(const RunSettings& settings,
                      const std::function<std::vector<std::uint64_t>()>& tickCounts) {
    RunFigures figures;
    Steady::time_point start;
    double cpuAtStart = 0;
    std::vector<std::uint64_t> ticksAtStart;

    QTimer sampler;
    sampler.setTimerType(Qt::CoarseTimer);
    sampler.setInterval(kSampleMs);
    QObject::connect(&sampler, &QTimer::timeout, [&figures] {
        const std::int64_t rss = residentKb();
        figures.rssMaxKb = std::max(figures.rssMaxKb, rss);
        figures.rssEndKb = rss;
        ++figures.rssSamples;
    });

    QTimer::singleShot(settings.warmup * 1000, Qt::PreciseTimer, [&] {
        start = Steady::now();
        cpuAtStart = cpuSeconds();
        ticksAtStart = tickCounts();
        figures.rssStartKb = residentKb();
        figures.rssMaxKb = figures.rssStartKb;
        figures.rssEndKb = figures.rssStartKb;
        figures.rssSamples = 1;
        sampler.start();
    });
    QTimer::singleShot(settings.seconds * 1000, Qt::PreciseTimer, [&] {
        const std::vector<std::uint64_t> ticksAtEnd = tickCounts();
        figures.cpuSeconds = cpuSeconds() - cpuAtStart;
        figures.measuredSeconds = std::chrono::duration<double>(Steady::now() - start).count();
        for (std::size_t i = 0; i < ticksAtEnd.size(); ++i) {
            figures.ticks.push_back(ticksAtEnd[i] -
                                    (i < ticksAtStart.size() ? ticksAtStart[i] : 0));
        }
        sampler.stop();
        const std::int64_t rss = residentKb();
        figures.rssMaxKb = std::max(figures.rssMaxKb, rss);
        figures.rssEndKb = rss;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    figures.peakKb = peakResidentKb();
    return figures;
}

void printFigures(const RunFigures& figures, const std::map<std::string, std::string>& extras) {
    std::printf(
        "figures seconds=%.6f cpu=%.6f peak_kb=%lld rss_start_kb=%lld rss_max_kb=%lld "
        "rss_end_kb=%lld rss_samples=%d",
        figures.measuredSeconds, figures.cpuSeconds, static_cast<long long>(figures.peakKb),
        static_cast<long long>(figures.rssStartKb), static_cast<long long>(figures.rssMaxKb),
        static_cast<long long>(figures.rssEndKb), figures.rssSamples);
    for (std::size_t i = 0; i < figures.ticks.size(); ++i) {
        std::printf(" ticks%zu=%llu", i, static_cast<unsigned long long>(figures.ticks[i]));
    }
    for (const auto& [key, value] : extras) {
        std::printf(" %s=%s", key.c_str(), value.c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace vantrel::load
