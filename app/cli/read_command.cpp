// vantrel-cli read: the readings of the logger or the meter, one per line on stdout, as the
// window computes them, until the count is reached or SIGINT/SIGTERM. A reading that does not
// come within the wait (the instrument absent or not answering) ends the run with exit 1.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/cli/cli_bench.h"
#include "app/cli/polling.h"
#include "app/cli/reading_text.h"
#include "app/cli/stop_signals.h"
#include "app/cli/subcommand.h"
#include "app/core/core_timer.h"
#include "controls/window_layout.h"
#include "freqmeter/freq_meter.h"
#include "freqmeter/meter_values.h"

namespace vantrel::cli {

namespace {

// How long a reading may take beyond one polling period: the instruments present at start
// arrive within a second or two (their worker opens them and reads the coefficients first).
constexpr int kReadingWaitMs = 5000;
// Ticks run at once after the instrument's timer starts, until the first reading.
constexpr int kEagerTicks = 3;

int RunRead(CommandContext& context) {
    const ParsedArguments args = ParseArguments(
        context.args, {{"--count", true}, {"--period", true}, {"--json"}, {"--demo"}}, 1);
    InstrumentKind kind = InstrumentKind::Logger;
    if (!args.words().empty()) {
        const std::string& word = args.words().front();
        if (word == "meter") {
            kind = InstrumentKind::FreqMeter;
        } else if (word != "logger") {
            throw UsageError("unknown instrument \"" + word + "\" (logger or meter)");
        }
    }
    const long long count =
        args.value("--count") ? PositiveNumber("--count", *args.value("--count")) : 1;
    const std::optional<int> period =
        args.value("--period") ? std::optional<int>(PollingPeriod(kind, *args.value("--period")))
                               : std::nullopt;
    const bool json = args.has("--json");

    QCoreApplication app(context.argc, context.argv);
    CliBench bench({.demo = args.has("--demo"), .recordDirectory = {}, .generatorLists = false});
    Program& program = bench.program();
    if (period) {
        SetPollingPeriod(bench.controls(), kind, *period);
    }
    const Timer& timer = kind == InstrumentKind::Logger
                             ? *bench.controls().controls().QXLogger_MainTimer
                             : *bench.controls().controls().QXFrequencyMeter_Timer;

    long long printed = 0;
    int code = 0;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    const auto rewind = [&] { watchdog.start(kReadingWaitMs + std::max(timer.interval(), 0)); };
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        std::fprintf(stderr, "vantrel-cli read: no reading from the %s within %d ms (%s)\n",
                     std::string(CliName(kind)).c_str(), watchdog.interval(),
                     std::string(StateText(StateOf(program, kind))).c_str());
        code = 1;
        QCoreApplication::exit(1);
    });
    FakeWindow& window = bench.controls().memory();
    program.onFreshReading(kind, [&] {
        std::string line;
        if (kind == InstrumentKind::Logger) {
            const LoggerState& s = program.logger().state();
            line = LoggerReadingLine({.time = bench.clock().now(),
                                      .mode = LoggerModeOf(s.Logger_MeasureFrame[2]),
                                      .v1Text = s.Logger_ReadoutText_CH1,
                                      .v2Text = s.Logger_ReadoutText_CH2},
                                     json);
        } else {
            const FreqMeterState& s = program.freqMeter().state();
            line = MeterReadingLine({.time = bench.clock().now(),
                                     .hertz = MeasuredHertz(CalibratedProduct(
                                         s.FreqMeter_RawCount, s.FreqMeter_Coefficient)),
                                     .state = (s.FreqMeter_MeasureFrame[2] & 0x01) != 0,
                                     .resultText = window.QXFrequencyMeter_ResultLabel.caption()},
                                    json);
        }
        line += '\n';
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
        if (++printed >= count) {
            QCoreApplication::exit(0);
        } else {
            rewind();
        }
    });
    // A script waiting for one reading should not wait for polling periods, nor for what the
    // event loop has queued behind the instrument's arrival (the other instruments'
    // attachments): the moment the instrument's timer starts, at the end of its attachment,
    // ticks run there and then until the first reading (the first asks for a measurement, the
    // next one reads it), a few at most; then the period rules.
    auto* polling = dynamic_cast<qt::CoreTimer*>(
        kind == InstrumentKind::Logger ? bench.controls().controls().QXLogger_MainTimer
                                       : bench.controls().controls().QXFrequencyMeter_Timer);
    polling->onStart([&] {
        for (int tick = 0; tick < kEagerTicks && printed == 0 && polling->enabled(); ++tick) {
            polling->tickNow();
        }
    });
    StopSignals stop([](int) { QCoreApplication::exit(0); });
    bench.start();
    rewind();
    QCoreApplication::exec();
    return code;
}

}  // namespace

extern const Subcommand kReadCommand{
    .name = "read",
    .summary = "print readings of the logger or the meter, one per line",
    .usage = "vantrel-cli read [logger|meter] [--count N] [--period MS] [--json] [--demo]",
    .options =
        "  logger|meter  the instrument (default: the logger)\n"
        "  --count N     stop after N readings (default 1)\n"
        "  --period MS   the polling period (logger 10..1000, meter 10..1000000 ms;\n"
        "                default: the window's 50 ms)\n"
        "  --json        one JSON object per line\n",
    .run = RunRead,
};

}  // namespace vantrel::cli
