// What the hand-off to a device's worker costs: one get-feature transfer of a simulated meter
// called directly (the baseline) and through a BoundedHidDevice, in process CPU time (the
// worker's share included). The calls come one after the other, or with a pause of 2 ms
// between them, as the ticks 10 ms apart do (the worker parks between them and must be woken
// for each); the pause is in both runs, so the difference of their CPU times is the hand-off.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "link/bounded_hid_device.h"
#include "sim/sim_bench.h"

namespace vantrel {
namespace {

struct Bench {
    Bench() {
        bench.plug(InstrumentKind::FreqMeter);
        bench.freqMeter().openChannel();
    }
    sim::ManualClock clock;
    sim::SimBench bench{clock, 1};
};

void Get(HidDevice& device) {
    HidFeatureReport report{};
    benchmark::DoNotOptimize(device.getFeatureReport(report));
    benchmark::DoNotOptimize(report);
}

void DirectGet(benchmark::State& state) {
    Bench b;
    HidDevice& device = b.bench.freqMeter();
    const auto pause = std::chrono::microseconds(state.range(0));
    for (auto _ : state) {
        Get(device);
        if (pause.count() > 0) {
            std::this_thread::sleep_for(pause);  // in both runs alike: compare their CPU times
        }
    }
}

void WorkerGet(benchmark::State& state) {
    Bench b;
    BoundedHidDevice device(b.bench.device(InstrumentKind::FreqMeter));
    const auto pause = std::chrono::microseconds(state.range(0));
    for (auto _ : state) {
        Get(device);
        if (pause.count() > 0) {
            std::this_thread::sleep_for(pause);  // in both runs alike: compare their CPU times
        }
    }
}

BENCHMARK(DirectGet)->Arg(0)->Arg(2000)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(WorkerGet)->Arg(0)->Arg(2000)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
