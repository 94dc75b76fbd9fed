// vantrel-load: the whole program under load against a bare baseline, and its soak run.
//
//   vantrel-load [--seconds N] [--warmup N] [--rounds R] [--keep]
//       The load run: a plain baseline (one stock chart fed every 10 ms) and, at the same time,
//       the real window on the simulated bench, polling the logger and the meter every 10 ms and
//       recording both, each for N seconds (default 20, the first 1 warm-up) in a child process
//       of its own; R rounds of both (default 8), judged on the median ratios. Prints both runs'
//       figures; the last line gives the ratios. Exit 0 when every target is met, 1 when one is
//       missed, 2 when a run failed.
//   vantrel-load --handoff [--seconds N] [--warmup N] [--rounds R]
//       What the device workers cost: each round runs the baseline, the window and the window
//       calling its instruments directly, the three at the same time; the last line gives both
//       windows' CPU ratios against the baseline and their difference (median of the rounds),
//       which must be at most 0.05. Same exit codes.
//   vantrel-load --publish --mqtt URL [--seconds N] [--warmup N] [--rounds R]
//       What publishing costs: each round runs the baseline, the window and the window
//       publishing every reading to the broker at URL (one the caller runs), the three at the
//       same time; the last line gives what publishing adds to the window's CPU ratio against
//       the baseline (median of the rounds), which must be at most 0.1. Same exit codes.
//   vantrel-load --soak [--seconds N] [--warmup N] [--keep]
//       The window alone for N seconds (default 600, the first 30 warm-up): resident memory
//       must not grow by more than 1 MB after the warm-up, and each record file must hold one
//       line per accepted answer. Same exit codes.
//   vantrel-load --wedge [--picture FILE] [--mqtt URL]
//       The latency probe: the window polling and recording both instruments every 10 ms, the
//       logger wedged for 6 s; the last line reads "longest gap: N ms", the longest pause of a
//       5 ms timer on the user-interface thread during the wedge. Exit 0 up to 100 ms, 1 above.
//       FILE (PNG) receives a picture of the window halfway through the wedge. With --mqtt the
//       window publishes every reading meanwhile.
//   vantrel-load --scpi
//       The server side of the SCPI load run (bench/scpi_load.py): the window polling and
//       recording both instruments every 10 ms with its SCPI server on a free port, printed as
//       "scpi port N"; runs until standard input ends, then prints the probe's longest gap and
//       the record lines beside the answers counted at the device.
//   vantrel-load --baseline | --window [--held] [--direct] [--seconds N] [--warmup N] [--keep]
//       One run in this process, printing its figures line (what the two above run as their
//       children). --held holds both charts of the window from the start, as their "Пауза"
//       entries do, to compare a held window's cost with a running one's. --direct gives the
//       window the simulated instruments without their workers (the hand-off run's third run).
//
// --keep leaves the record files in their temporary directory and names it. The Qt platform
// is the offscreen one unless QT_QPA_PLATFORM says otherwise.
#include <unistd.h>

#include <QApplication>
#include <climits>
#include <cstdio>
#include <cstdlib>  // setenv (POSIX, declared by glibc's stdlib.h)
#include <cstring>
#include <string>

#include "app/window/vantrel_application.h"
#include "bench/child_process.h"
#include "bench/load/baseline_run.h"
#include "bench/load/load_report.h"
#include "bench/load/scpi_run.h"
#include "bench/load/wedge_run.h"
#include "bench/load/window_run.h"
#include "link/bounded_hid_device.h"

namespace {

using vantrel::load::RunSettings;

enum class Mode { Load, Handoff, Publish, Soak, Wedge, Scpi, Baseline, Window, Help };

struct Options {
    Mode mode = Mode::Load;
    RunSettings settings;
    bool secondsGiven = false, warmupGiven = false;
    int rounds = 8;
    bool keep = false;
    std::string picture;
};

constexpr const char* kUsage =
    "usage: vantrel-load [--handoff | --publish | --soak | --wedge | --scpi | --baseline | "
    "--window [--held] [--direct]] [--mqtt URL] [--seconds N] [--warmup N] [--rounds R] "
    "[--keep]\n"
    "  (none)      the load run: a bare baseline, then the window polling and recording both\n"
    "              instruments every 10 ms; the last line gives the ratios\n"
    "  --handoff   the baseline, the window and the window without its device workers at\n"
    "              once; the last line gives what the workers add to the cpu ratio\n"
    "  --publish --mqtt URL   the baseline, the window and the window publishing to the\n"
    "              broker at URL at once; the last line gives what publishing adds\n"
    "  --soak      the window alone for a long run: memory and record lines\n"
    "  --wedge [--picture FILE]   the latency probe: the logger wedged for 6 s while both\n"
    "              are polled; the last line reads \"longest gap: N ms\", exit 1 above 100 ms;\n"
    "              FILE receives a picture of the window during the wedge\n"
    "  --scpi      the server of the SCPI load run (bench/scpi_load.py drives it)\n"
    "  --baseline, --window   one run in this process (what the load run runs as children);\n"
    "              --held holds both charts of the window from the start, --direct has\n"
    "              the window call its instruments without their workers\n"
    "  --mqtt URL  the window (--window, --wedge) publishes every reading to URL\n"
    "  --seconds N, --warmup N, --rounds R, --keep (record files), --help\n";

void usage() {
    std::fputs(kUsage, stderr);
}

bool parseCount(const char* text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > INT_MAX / 1000) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--soak") {
            o.mode = Mode::Soak;
        } else if (a == "--handoff") {
            o.mode = Mode::Handoff;
        } else if (a == "--publish") {
            o.mode = Mode::Publish;
        } else if (a == "--mqtt" && i + 1 < argc) {
            o.settings.mqtt = argv[++i];
        } else if (a == "--direct") {
            o.settings.direct = true;
        } else if (a == "--wedge") {
            o.mode = Mode::Wedge;
        } else if (a == "--scpi") {
            o.mode = Mode::Scpi;
        } else if (a == "--help" || a == "-h") {
            o.mode = Mode::Help;
        } else if (a == "--baseline") {
            o.mode = Mode::Baseline;
        } else if (a == "--window") {
            o.mode = Mode::Window;
        } else if (a == "--held") {
            o.settings.held = true;
        } else if (a == "--picture" && i + 1 < argc) {
            o.picture = argv[++i];
        } else if (a == "--keep") {
            o.keep = true;
        } else if (a == "--seconds" && i + 1 < argc) {
            if (!parseCount(argv[++i], o.settings.seconds)) {
                return false;
            }
            o.secondsGiven = true;
        } else if (a == "--rounds" && i + 1 < argc) {
            if (!parseCount(argv[++i], o.rounds) || o.rounds < 1) {
                return false;
            }
        } else if (a == "--warmup" && i + 1 < argc) {
            if (!parseCount(argv[++i], o.settings.warmup)) {
                return false;
            }
            o.warmupGiven = true;
        } else {
            return false;
        }
    }
    if (o.mode == Mode::Soak) {
        if (!o.secondsGiven) {
            o.settings.seconds = 600;
        }
        if (!o.warmupGiven) {
            o.settings.warmup = 30;
        }
    }
    if (o.mode == Mode::Publish && o.settings.mqtt.empty()) {
        std::fprintf(stderr, "vantrel-load: --publish needs --mqtt URL\n");
        return false;
    }
    if ((o.settings.held || o.settings.direct) && o.mode != Mode::Window) {
        std::fprintf(stderr, "vantrel-load: --held and --direct go with --window\n");
        return false;
    }
    if (o.mode != Mode::Help && o.settings.seconds <= o.settings.warmup) {
        std::fprintf(stderr, "vantrel-load: the run must last longer than its warm-up\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    if (options.mode == Mode::Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Set before any Qt object exists; the child runs inherit it.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    // The runs take no Qt arguments: the application sees the program name alone.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    switch (options.mode) {
        case Mode::Load:
        case Mode::Handoff:
        case Mode::Publish:
        case Mode::Soak: {
            const std::string self = vantrel::bench::SelfPath();
            if (self.empty()) {
                std::fprintf(stderr, "vantrel-load: cannot find its own executable\n");
                return 2;
            }
            switch (options.mode) {
                case Mode::Load:
                    return vantrel::load::LoadRun(self, options.settings, options.rounds,
                                                  options.keep);
                case Mode::Handoff:
                    return vantrel::load::HandoffRun(self, options.settings, options.rounds);
                case Mode::Publish:
                    return vantrel::load::PublishRun(self, options.settings, options.rounds);
                default:
                    return vantrel::load::SoakRun(self, options.settings, options.keep);
            }
        }
        case Mode::Baseline: {
            QApplication app(qtArgc, qtArgv);
            return vantrel::load::RunBaseline(options.settings, vantrel::load::kPollingPeriodMs);
        }
        case Mode::Window: {
            VantrelApplication app(qtArgc, qtArgv);
            return vantrel::load::RunWindow(options.settings, options.keep);
        }
        case Mode::Scpi: {
            VantrelApplication app(qtArgc, qtArgv);
            return vantrel::load::runScpi();
        }
        case Mode::Wedge: {
            VantrelApplication app(qtArgc, qtArgv);
            const int code = vantrel::load::RunWedge(options.picture, options.settings.mqtt);
            vantrel::JoinDeviceWorkers();
            return code;
        }
        case Mode::Help:
            break;
    }
    return 2;
}
