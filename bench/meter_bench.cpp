// Hot paths of the frequency meter and the generator: one measuring tick, the result label's
// text, and building both frequency tables with their list texts.
#include <benchmark/benchmark.h>

#include <memory>

#include "controls/fake_controls.h"
#include "freqmeter/freq_meter.h"
#include "freqmeter/result_label.h"
#include "generator/frequency_tables.h"
#include "generator/generator.h"
#include "link/fake_hid_device.h"
#include "link/link.h"
#include "recording/record_session.h"
#include "testsupport/meter_answer.h"

namespace vantrel {
namespace {

// A meter on a fake window whose device always answers with the same frame.
struct MeterBench {
    // The body runs once every member is built, so it can use the device although that is declared
    // last. The answer is set here, outside the timed loops, so building the frame costs the ticks
    // nothing.
    explicit MeterBench(CommandFrame answer) {
        device->lastAnswer = answer;
        link.attach(InstrumentKind::FreqMeter, device);
        window.QXFrequencyMeter_PromEdit.initText("10700000");
        meter.state().FreqMeter_Coefficient = 1.0001f;
    }
    FakeWindow window;
    Link link;
    // The session and the meter below take the window's controls, and members are built in
    // declaration order, so the window and the link must stay above them. No benchmark here starts
    // the session, so the ticks are timed without recording.
    RecordSession session{'f', window.QXFrequencyMeter_FileName, window.QXFrequencyMeter_StartStop,
                          window.clock};
    FreqMeter meter{link, MeterControls::of(window.controls(), window.services()), session};
    std::shared_ptr<FakeHidDevice> device =
        std::make_shared<FakeHidDevice>("maker", "QXFrequencyMeter");
};

void BM_MeterTickMeasurement(benchmark::State& state) {
    MeterBench b(testing::MeterAnswer(11155000, true, 1));
    for (auto _ : state) {
        b.meter.QXFrequencyMeter_TimerTimer();
    }
    // Reading the caption once after the loop keeps the label's text in use without adding to the
    // time of a tick.
    benchmark::DoNotOptimize(b.window.QXFrequencyMeter_ResultLabel.caption());
    b.device->sent.clear();
}
BENCHMARK(BM_MeterTickMeasurement);

void BM_MeterTickRequest(benchmark::State& state) {
    MeterBench b(CommandFrame{5, 1, 0x10, 0, 0, 0, 0, 0xEF});
    std::size_t n = 0;
    for (auto _ : state) {
        b.meter.QXFrequencyMeter_TimerTimer();
        // Emptying the list on every 4096th tick bounds its memory however many iterations the
        // library chooses, and spreads the cost of clearing thinly over the ticks.
        if (++n % 4096 == 0) {
            b.device->sent.clear();  // the fake keeps every report it was sent
        }
    }
}
BENCHMARK(BM_MeterTickRequest);

void BM_ResultLabelText(benchmark::State& state) {
    const float values[] = {455000.0f, 899.99f, -19000.0f, 12345678.0f, 0.00005f, 1000.0f};
    std::size_t i = 0;
    for (auto _ : state) {
        // The index runs 0 to 5 and then wraps, so the 6 must match the length of the array: the
        // seventh call formats 455000 again.
        benchmark::DoNotOptimize(ResultLabelText(values[i++ % 6], ','));
    }
}
BENCHMARK(BM_ResultLabelText);

void BM_BuildFrequencyTables(benchmark::State& state) {
    for (auto _ : state) {
        // The tables are made anew in each iteration, so their construction is timed along with
        // the filling and both lists of texts.
        FrequencyTables tables;
        BuildFrequencyTables(tables, ',');
        auto out1 = ListTexts(tables.Generator_Out1Table, kOut1UsedEntries);
        auto out2 = ListTexts(tables.Generator_Out2Table, kOut2UsedEntries);
        benchmark::DoNotOptimize(out1.data());
        benchmark::DoNotOptimize(out2.data());
    }
}
BENCHMARK(BM_BuildFrequencyTables)->Unit(benchmark::kMicrosecond);

void BM_GeneratorFormCreate(benchmark::State& state) {
    FakeWindow window;
    Link link;
    // Built once outside the loop: only FormCreate is timed, and from the second iteration on it
    // runs over controls it has already set up.
    Generator generator(link, GeneratorControls::of(window.controls(), window.services()));
    for (auto _ : state) {
        generator.FormCreate();
    }
}
BENCHMARK(BM_GeneratorFormCreate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
