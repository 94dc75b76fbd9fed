/*
 * Runs the window on the simulated bench under a given load and prints what it did: ticks,
 * replots, time spent in them, transfers, record lines and published readings. Setup is checked
 * step by step before anything is measured, so a window that did not take its settings yields exit
 * code 2 and no figures. During the measurement, slots on the window's timers raise local counters
 * that a callback hands to MeasureRun. The file and publisher figures are gathered after the
 * window's block has ended.
 */
#include "bench/load/window_run.h"

#include <unistd.h>

#include <QAction>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/window/ostrel.h"
#include "app/window/qt_chart.h"
#include "app/window/qt_controls.h"
#include "bench/load/counting_devices.h"
#include "bench/load/cpu_spans.h"
#include "bench/load/window_setup.h"
#include "link/bounded_device_controller.h"
#include "program/program.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"

namespace vantrel::load {

namespace {

namespace fs = std::filesystem;

// What a record file holds: lines ended by CR LF, and line feeds without a CR before them.
struct FileLines {
    bool readable = false;
    std::uint64_t crlf = 0;
    std::uint64_t bareLf = 0;
    bool endsWhole = false;  // empty, or the last byte ends a line
};

// The two kinds of line feed are counted apart: a file holding 1 CR LF 2 LF gives crlf 1 and
// bareLf 1, and still ends whole. A file that cannot be opened keeps the defaults, so it differs
// from an empty one by readable.
FileLines countLines(const fs::path& path) {
    FileLines lines;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return lines;
    }
    // The extra parentheses around the first iterator make this a variable; without them the line
    // would declare a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lines.readable = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            if (i > 0 && bytes[i - 1] == '\r') {
                ++lines.crlf;
            } else {
                ++lines.bareLf;
            }
        }
    }
    lines.endsWhole = bytes.empty() || bytes.back() == '\n';
    return lines;
}

}  // namespace

// Returns 2 when the setup fails and 0 after a completed run, whatever the figures say. keepFiles
// takes effect only at the end of a completed run.
int RunWindow(const RunSettings& settings, bool keepFiles) {
    RecordDirectory directory;
    if (!directory.ok()) {
        std::fprintf(stderr, "vantrel-load: cannot make a directory for the record files\n");
        return 2;
    }

    sim::SteadyClock clock;
    sim::SimBench bench(clock, 1);
    SetUpBench(bench);
    CountingController counting(bench);
    // The program sees the instruments behind their workers, as it sees the real bus; directly
    // only to measure what the hand-off to the workers costs.
    BoundedDeviceController bounded(counting);
    // The casts give both branches one type, which the conditional operator needs here. The
    // counter stays in the path either way, so both modes count transfers at the same place.
    HidDeviceController& hid = settings.direct ? static_cast<HidDeviceController&>(counting)
                                               : static_cast<HidDeviceController&>(bounded);

    // Declared outside the block because they are used after the window, and with it the captions
    // they are copied from, has gone.
    std::string loggerFile, meterFile;
    RunFigures figures;
    std::unique_ptr<mqtt::BrokerPublisher> publisher;  // outlives the window
    {
        TOstrel window(hid);
        window.show();
        if (!PublishTo(settings.mqtt, window, publisher)) {
            return 2;
        }

        auto* osc = dynamic_cast<qt::QtChart*>(window.controls().QXLogger_OSC);
        auto* analyser = dynamic_cast<qt::QtChart*>(window.controls().AnalisatorChart);
        qt::QtTimer* loggerTimer = QtTimer(window.controls().QXLogger_MainTimer);
        qt::QtTimer* meterTimer = QtTimer(window.controls().QXFrequencyMeter_Timer);
        // The pointers are tested first, so polling and recording start only when all four are
        // there; the code below uses them without further checks.
        if (!osc || !analyser || !loggerTimer || !meterTimer ||
            !PollAndRecordBoth(window, kPollingPeriodMs)) {
            return 2;
        }
        Program& program = window.program();
        // Reads the settings back from the timers and sessions: at another period, or without
        // recording, the figures would describe a different load.
        if (loggerTimer->interval() != kPollingPeriodMs ||
            meterTimer->interval() != kPollingPeriodMs || !program.loggerSession().isOpen() ||
            !program.freqMeterSession().isOpen()) {
            std::fprintf(stderr,
                         "vantrel-load: the window did not take the periods or start recording\n");
            return 2;
        }
        if (settings.held) {
            osc->overlay()->holdAction()->trigger();
            analyser->overlay()->holdAction()->trigger();
            // Asks the program rather than the menu action, so a trigger that had no effect on the
            // charts ends the run.
            if (!program.oscilloscope().held() || !program.strip().held()) {
                std::fprintf(stderr, "vantrel-load: the charts did not take the hold\n");
                return 2;
            }
        }
        loggerFile = window.controls().QXLogger_FileName->caption();
        meterFile = window.controls().QXFrequencyMeter_FileName->caption();

        std::uint64_t loggerTicks = 0, meterTicks = 0, oscReplots = 0, analyserReplots = 0;
        QObject::connect(&loggerTimer->ticks(), &qt::AlignedTicks::ticked, [&] { ++loggerTicks; });
        QObject::connect(&meterTimer->ticks(), &qt::AlignedTicks::ticked, [&] { ++meterTicks; });
        QObject::connect(&osc->replotTimer(), &QTimer::timeout, [&] { ++oscReplots; });
        QObject::connect(&analyser->replotTimer(), &QTimer::timeout, [&] { ++analyserReplots; });
        // The sources are added in the same order as the counters above: logger ticks, meter
        // ticks, oscilloscope replots, analyser replots. The _ns names given to PrintFigures
        // follow that order too.
        CpuSpans spans;
        spans.addTicks(loggerTimer->ticks());
        spans.addTicks(meterTimer->ticks());
        spans.addTimer(osc->replotTimer());
        spans.addTimer(analyser->replotTimer());
        // Devices present at start arrive once the event loop runs.
        QTimer::singleShot(0, [&bench] { bench.plugAll(); });

        // A function is passed, not values, because the counters go on changing while MeasureRun
        // is at work; each call builds a new vector. Its entries carry no names, so their
        // positions must match the list given to PrintFigures: the four counts first, then the
        // times.
        figures = MeasureRun(settings, [&] {
            std::vector<std::uint64_t> counts{loggerTicks, meterTicks, oscReplots, analyserReplots};
            for (std::uint64_t ns : spans.nanoseconds()) {
                counts.push_back(ns);
            }
            return counts;
        });
        // The window goes here; its FormDestroy closes both record files.
    }

    mqtt::PublisherState published;
    if (publisher) {
        // The state is read after stop(), when the window no longer feeds the publisher. Without a
        // publisher, published keeps its default values.
        publisher->stop();
        published = publisher->state();
    }
    const TransferCounts& logger = counting.counts(InstrumentKind::Logger);
    const TransferCounts& meter = counting.counts(InstrumentKind::FreqMeter);
    const FileLines loggerLines = countLines(directory.path() / loggerFile);
    const FileLines meterLines = countLines(directory.path() / meterFile);
    const auto text = [](std::uint64_t n) { return std::to_string(n); };
    // One bare LF or an unfinished last line is enough for "0"; an empty file that could be read
    // gives "1".
    const auto whole = [](const FileLines& l) {
        return l.readable && l.bareLf == 0 && l.endsWhole ? "1" : "0";
    };
    PrintFigures(figures,
                 {"logger_ticks", "meter_ticks", "osc_replots", "analyser_replots",
                  "logger_tick_ns", "meter_tick_ns", "osc_replot_ns", "analyser_replot_ns"},
                 {
                     {"logger_gets", text(logger.gets)},
                     {"logger_accepted", text(logger.accepted)},
                     {"logger_lines", text(loggerLines.crlf)},
                     {"logger_file_whole", whole(loggerLines)},
                     {"meter_gets", text(meter.gets)},
                     {"meter_accepted", text(meter.accepted)},
                     {"meter_lines", text(meterLines.crlf)},
                     {"meter_file_whole", whole(meterLines)},
                     {"mqtt_sent", text(published.published)},
                     {"mqtt_dropped", text(published.dropped)},
                 });
    // The early returns above never come here, so a failed setup does not keep its directory even
    // when keepFiles is set.
    if (keepFiles) {
        directory.keep();
        std::fprintf(stderr, "vantrel-load: record files kept in %s\n", directory.path().c_str());
    }
    return 0;
}

}  // namespace vantrel::load
