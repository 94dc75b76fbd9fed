// What recording adds to the polling ticks: the whole program on the simulated bench runs one
// logger tick and one meter tick per iteration (10 ms apart on the bench's clock), once with
// both sessions stopped and once with both recording. The difference is the price of the six
// record writes (three per line) and the formatting of two lines.
#include <benchmark/benchmark.h>
#include <cstdlib>

#include <filesystem>
#include <string>

#include "controls/fake_controls.h"
#include "program/program.h"
#include "sim/sim_bench.h"

namespace vantrel {
namespace {

class Run {
  public:
    explicit Run(bool recording) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX");
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_dir = pattern;
            m_previous = std::filesystem::current_path();
            std::filesystem::current_path(m_dir);
        }
        bench.logger().setInput(1, sim::Waveform::sine(3.0, 2.0, 5.0));
        bench.freqMeter().setInputFrequency(11155000.0);
        program.FormCreate();
        if (recording) {
            window.QXLogger_StartStop.click();
            window.QXFrequencyMeter_StartStop.click();
        }
        bench.plugAll();
        for (int i = 0; i < 3; ++i) {
            tick();  // past the answers to the attachment's exchanges
        }
    }
    ~Run() {
        program.FormDestroy();
        std::error_code ignored;
        if (!m_previous.empty()) {
            std::filesystem::current_path(m_previous, ignored);
        }
        std::filesystem::remove_all(m_dir, ignored);
    }
    void tick() {
        simClock.advance(10);
        window.clock.time.millisecond = (window.clock.time.millisecond + 10) % 1000;
        window.QXLogger_MainTimer.fire();
        window.QXFrequencyMeter_Timer.fire();
    }

  private:
    std::filesystem::path m_dir, m_previous;

  public:
    FakeWindow window;
    sim::ManualClock simClock;
    sim::SimBench bench{simClock, 3};
    Program program{window.controls(), window.services(), bench};
};

void BothTicks(benchmark::State& state) {
    Run run(state.range(0) != 0);
    for (auto _ : state) {
        run.tick();
    }
    state.SetLabel(state.range(0) != 0 ? "recording" : "not recording");
}
BENCHMARK(BothTicks)->Arg(0)->Arg(1);

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
