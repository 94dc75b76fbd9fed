/*
 * Blocks the simulated logger for a while under a polling and recording window and measures how
 * long the user-interface thread goes without running its probe timer. The run is a chain of
 * one-shot timers set before the event loop starts: wedge at 1000 ms, picture at 4000, end of the
 * wedge at 7000, quit at 8000. They share the wedged flag, which decides which of the two longest
 * gaps a probe updates.
 */
#include "bench/load/wedge_run.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench/load/window_run.h"
#include "bench/load/window_setup.h"
#include "link/bounded_device_controller.h"
#include "sim/sim_clock.h"

namespace vantrel::load {

namespace {

constexpr int kProbeMs = 5;
constexpr int kWarmupMs = 1000;
constexpr int kWedgeMs = 6000;
constexpr int kAfterMs = 1000;

}  // namespace

int RunWedge(const std::string& picture, const std::string& mqtt) {
    RecordDirectory directory;
    if (!directory.ok()) {
        std::fprintf(stderr, "vantrel-load: cannot make a directory for the record files\n");
        return 2;
    }
    sim::SteadyClock clock;
    sim::SimBench bench(clock, 1);
    SetUpBench(bench);
    BoundedDeviceController hid(bench);

    qint64 longestGap = 0;
    qint64 longestGapOutside = 0;
    std::uint64_t probes = 0;
    std::uint64_t loggerTimeouts = 0;
    std::unique_ptr<mqtt::BrokerPublisher> publisher;  // outlives the window
    {
        TOstrel window(hid);
        window.show();
        if (!PublishTo(mqtt, window, publisher) || !PollAndRecordBoth(window, kPollingPeriodMs)) {
            return 2;
        }
        QTimer::singleShot(0, [&bench] { bench.plugAll(); });

        bool wedged = false;
        QElapsedTimer sinceLast;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(kProbeMs);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 gap = sinceLast.restart();
            ++probes;
            // A gap is booked by the flag's value when the probe fires, that is, at the gap's end.
            if (wedged) {
                longestGap = std::max(longestGap, gap);
            } else {
                longestGapOutside = std::max(longestGapOutside, gap);
            }
        });
        QTimer::singleShot(kWarmupMs, [&] {
            bench.logger().hangAtTransfer(1, std::chrono::milliseconds(kWedgeMs));
            wedged = true;
            // The probe starts with the wedge, not with the window, so the gap outside the wedge
            // covers only the time after it; the warm-up is not measured.
            sinceLast.restart();
            probe.start();
        });
        QTimer::singleShot(kWarmupMs + kWedgeMs / 2, [&] {
            // grab() and save() run on the thread being probed, so the time they take can lengthen
            // the longest gap. A picture that cannot be saved is reported but does not change the
            // exit code.
            if (!picture.empty() && !window.grab().save(QString::fromStdString(picture))) {
                std::fprintf(stderr, "vantrel-load: cannot save %s\n", picture.c_str());
            }
        });
        QTimer::singleShot(kWarmupMs + kWedgeMs, [&] {
            wedged = false;
            if (const auto d = hid.wrapperOf(bench.logger())) {
                loggerTimeouts = d->timeouts();
            }
        });
        QTimer::singleShot(kWarmupMs + kWedgeMs + kAfterMs, [] { QApplication::quit(); });
        QApplication::exec();
    }
    std::printf("probe every %d ms: %llu runs; logger wedged %d ms, %llu transfers timed out\n",
                kProbeMs, static_cast<unsigned long long>(probes), kWedgeMs,
                static_cast<unsigned long long>(loggerTimeouts));
    std::printf("longest gap outside the wedge: %lld ms\n",
                static_cast<long long>(longestGapOutside));
    if (publisher) {
        publisher->stop();
        std::printf("publisher: %s\n", publisher->stateText().c_str());
    }
    std::printf("longest gap: %lld ms\n", static_cast<long long>(longestGap));
    // Only the gap during the wedge decides the result, and the limit itself passes: 100 ms gives
    // 0, 101 ms gives 1. The outside gap is just printed.
    return longestGap <= kWedgeGapLimitMs ? 0 : 1;
}

}  // namespace vantrel::load
