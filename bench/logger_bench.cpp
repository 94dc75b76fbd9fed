// Hot paths of the logger: one acquisition tick that accepts an answer with samples (decode,
// filter at N = 100 with the minimum and maximum left out, both readout texts, four chart
// points, both alarm checks) on fake controls, the filter step alone, and the number texts.
#include <benchmark/benchmark.h>

#include <memory>

#include "controls/fake_controls.h"
#include "link/fake_hid_device.h"
#include "link/link.h"
#include "logger/logger.h"
#include "logger/logger_filter.h"
#include "numbers/format_fixed.h"
#include "numbers/parse_float.h"
#include "recording/record_session.h"

namespace vantrel {
namespace {

// A logger on a fake window whose device always answers with the same frame. The events are
// not bound: after the first tick the mode boxes match the answer and nothing is sent anyway.
struct LoggerBench {
    explicit LoggerBench(std::uint8_t status) {
        device->lastAnswer = {1, 1, status, 0x9A, 0x01, 0x71, 0x02, 0};
        SetFrameChecksum(device->lastAnswer);
        link.attach(InstrumentKind::Logger, device);
        window.FiltrN.setValue(100);
        window.FiltrMinMax.setChecked(true);
        window.Logger_Signal1_Type.setCaption(">");
        window.Logger_Signal2_Type.setCaption("<");
        logger.FormCreate();
        logger.state().Logger_Coefficient_CH1 = 0.98f;
        logger.state().Logger_Coefficient_CH2 = 1.02f;
        logger.QXLogger_MainTimerTimer();
    }
    FakeWindow window;
    Link link;
    RecordSession session{'v', window.QXLogger_FileName, window.QXLogger_StartStop, window.clock};
    Logger logger{link, LoggerControls::of(window.controls(), window.services()), session};
    std::shared_ptr<FakeHidDevice> device = std::make_shared<FakeHidDevice>("maker", "QXLogger");
};

void BM_LoggerTickWithSamples(benchmark::State& state) {
    LoggerBench b(static_cast<std::uint8_t>(state.range(0)));
    for (auto _ : state) {
        b.logger.QXLogger_MainTimerTimer();
    }
    benchmark::DoNotOptimize(b.logger.state().Logger_ReadoutText_CH1);
    state.SetLabel(state.range(0) == 0x18 ? "10-bit" : "8-bit, peak");
}
BENCHMARK(BM_LoggerTickWithSamples)->Arg(0x18)->Arg(0x1E);

void BM_LoggerTickRequest(benchmark::State& state) {
    LoggerBench b(0x18);
    b.device->lastAnswer = {2, 1, 0x1A, 0, 0, 0, 0, 0xE5};  // a mode command's answer
    for (auto _ : state) {
        b.logger.QXLogger_MainTimerTimer();
        if (b.device->sent.size() > 4096) {
            b.device->sent.clear();
        }
    }
}
BENCHMARK(BM_LoggerTickRequest);

void BM_FilterStep(benchmark::State& state) {
    LoggerState s;
    float v = 1.0f;
    const bool exclude = state.range(1) != 0;
    for (auto _ : state) {
        v = v < 7.0f ? v + 0.37f : 0.5f;
        s.Logger_RawSample_CH1 = v;
        s.Logger_RawSample_CH2 = 7.5f - v;
        FilterStep(s, static_cast<int>(state.range(0)), exclude);
        benchmark::DoNotOptimize(s.Logger_Average_CH1);
    }
    state.SetLabel(exclude ? "without min and max" : "all samples");
}
BENCHMARK(BM_FilterStep)->Args({100, 1})->Args({100, 0})->Args({10, 1});

void BM_FormatFixed(benchmark::State& state) {
    double x = 3.76575;
    const int P = static_cast<int>(state.range(0));
    const int D = static_cast<int>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFixed(x, P, D, ','));
        x = x < 7.5 ? x + 0.0173 : 0.0031;
    }
}
BENCHMARK(BM_FormatFixed)->Args({4, 2})->Args({5, 3})->Args({4, 3});

void BM_ParseFloat(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseFloat("3,76575", ','));
    }
}
BENCHMARK(BM_ParseFloat);

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
