// vantrel-cli record: the record files of the window, written by the window's own code, until
// the limit (--seconds, --count) or SIGINT/SIGTERM; every line written whole before the exit.
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "app/cli/broker_options.h"
#include "app/cli/cli_bench.h"
#include "app/cli/command_line.h"
#include "app/cli/polling.h"
#include "app/cli/record_run.h"
#include "app/cli/record_status.h"
#include "app/cli/stop_signals.h"
#include "app/cli/subcommand.h"
#include "app/core/broker_core.h"
#include "app/core/core_timer.h"
#include "mqtt/broker_publisher.h"

namespace vantrel::cli {

namespace {

// How often the status line is redrawn on a terminal, and how often the states are looked at
// otherwise (not at every tick: the status costs no polling tick anything).
constexpr int kStatusRedrawMs = 250;
constexpr int kStateLookMs = 100;

int RunRecord(CommandContext& context) {
    const ParsedArguments args = ParseArguments(context.args,
                                                {{"--logger"},
                                                 {"--meter"},
                                                 {"--period", true},
                                                 {"--seconds", true},
                                                 {"--count", true},
                                                 {"--record-dir", true},
                                                 {"--mqtt", true},
                                                 {"--mqtt-ca", true},
                                                 {"--mqtt-cert", true},
                                                 {"--mqtt-key", true},
                                                 {"--mqtt-credentials", true},
                                                 {"--mqtt-queue", true},
                                                 {"--mqtt-queue-bytes", true},
                                                 {"--demo"}},
                                                0);
    RecordSettings settings;
    if (args.has("--logger") || args.has("--meter")) {
        settings.logger = args.has("--logger");
        settings.meter = args.has("--meter");
    }
    if (const std::optional<std::string> period = args.value("--period")) {
        if (settings.logger) {
            settings.loggerPeriod = PollingPeriod(InstrumentKind::Logger, *period);
        }
        if (settings.meter) {
            settings.meterPeriod = PollingPeriod(InstrumentKind::FreqMeter, *period);
        }
    }
    if (args.has("--seconds") && args.has("--count")) {
        throw UsageError("--seconds and --count: give one limit or none");
    }
    std::optional<long long> seconds;
    if (const std::optional<std::string> s = args.value("--seconds")) {
        seconds = PositiveNumber("--seconds", *s, 100LL * 365 * 24 * 3600);
    }
    if (const std::optional<std::string> n = args.value("--count")) {
        settings.count = static_cast<std::uint64_t>(PositiveNumber("--count", *n));
    }
    std::string directory;
    if (const std::optional<std::string> d = args.value("--record-dir")) {
        directory = WritableDirectory("--record-dir", *d);
    }

    const std::optional<mqtt::PublisherOptions> brokerOptions = BrokerOptions(args);

    QCoreApplication app(context.argc, context.argv);
    CliBench bench(
        {.demo = args.has("--demo"), .recordDirectory = directory, .generatorLists = false});
    Program& program = bench.program();
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    std::unique_ptr<mqtt::BrokerPublisher> broker;
    if (brokerOptions) {
        std::string error;
        // A client library that cannot be loaded is a failure at run time, not a refusal.
        if (!mqtt::BrokerPublisher::loadLibrary(error)) {
            std::fprintf(stderr, "vantrel-cli record: --mqtt: %s\n", error.c_str());
            return 1;
        }
        broker = qt::StartPublisher(*brokerOptions, error, terminal);
        if (!broker) {
            throw UsageError(error);
        }
        program.setObservers(broker.get(), broker.get());
    }
    RecordRun run(program, bench.controls(), settings);
    RecordStatus status(run, program, stderr, terminal, broker.get());
    QElapsedTimer elapsed;
    elapsed.start();

    std::string failure;
    if (!run.start(failure)) {
        std::fprintf(stderr, "vantrel-cli record: %s\n", failure.c_str());
        return 1;
    }
    const WindowControls& c = bench.controls().controls();
    for (const InstrumentKind kind : run.kinds()) {
        auto* timer = dynamic_cast<qt::CoreTimer*>(
            kind == InstrumentKind::Logger ? c.QXLogger_MainTimer : c.QXFrequencyMeter_Timer);
        // Connected after the program's own handler, so this runs once the tick has run.
        QObject::connect(&timer->ticks(), &qt::AlignedTicks::ticked, &timer->ticks(), [&, kind] {
            run.afterTick(kind);
            if (run.finished()) {
                QCoreApplication::exit(0);
            }
        });
    }
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] { status.update(elapsed.elapsed()); });
    look.start(terminal ? kStatusRedrawMs : kStateLookMs);
    QTimer limit;
    if (seconds) {
        // Waited for in steps of at most a day, against the elapsed time: a limit of weeks
        // holds to the millisecond.
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        const std::int64_t limitMs = *seconds * 1000;
        const auto waitOn = [&limit, &elapsed, limitMs] {
            if (const std::optional<int> wait = LimitWaitMs(limitMs, elapsed.elapsed())) {
                limit.start(*wait);
            } else {
                QCoreApplication::exit(0);
            }
        };
        QObject::connect(&limit, &QTimer::timeout, waitOn);
        waitOn();
    }
    StopSignals stop([](int) { QCoreApplication::exit(0); });
    // The first state is told once the instruments present had their turn to arrive.
    bench.start();
    QCoreApplication::exec();
    if (broker) {
        // No tick runs any more: what waits is sent (a bounded wait), then the offline statuses.
        broker->stop();
    }
    status.finish(elapsed.elapsed());
    return 0;
}

}  // namespace

extern const Subcommand kRecordCommand{
    .name = "record",
    .summary = "write the window's record files until a limit or SIGINT/SIGTERM",
    .usage =
        "vantrel-cli record [--logger] [--meter] [--period MS] [--seconds S | --count N] "
        "[--record-dir DIR] [--mqtt URL [--mqtt-ca FILE] [--mqtt-cert FILE --mqtt-key FILE] "
        "[--mqtt-credentials FILE] [--mqtt-queue N] [--mqtt-queue-bytes B]] [--demo]",
    .options =
        "  --logger, --meter  the instruments recorded (default: both)\n"
        "  --period MS        both polling periods (default: the window's 50 ms)\n"
        "  --seconds S        stop after S seconds\n"
        "  --count N          stop each instrument's file at N lines\n"
        "  --record-dir DIR   where the files are created (default: here); the names\n"
        "                     and lines are the window's, an existing file is never\n"
        "                     replaced\n" VANTREL_CLI_BROKER_OPTIONS_HELP
        "  While stderr is a terminal a status line is redrawn in place; otherwise a\n"
        "  line per change of an instrument's state.\n",
    .run = RunRecord,
};

}  // namespace vantrel::cli
