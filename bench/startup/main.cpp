// vantrel-startup: how long the vantrel program takes to show its window, beside a bare Qt window
// measured in the same run.
//
//   vantrel-startup [--rounds R]
//
// Each round starts the bare window (vantrel_startup_bare: a plain QWidget of the main window's
// size, Qt Widgets alone) and then the program (vantrel_startup_window: what vantrel does at
// start), one after the other, each in a fresh process, and takes the time from just before the
// process is started to the first paint of its window; R rounds (default 20) are judged on the
// medians. Prints each phase of both (process start to main(), the application object, the
// window built, shown, first paint), the medians, what the program adds in milliseconds (the
// median of the rounds' differences) and the ratio line
//     ratio: startup 1.23
// Exit 0 when the program takes at most kTarget times the bare window's time, 1 when it takes
// longer, 2 when a run failed. Run it on the display to be measured (e.g. under xvfb-run); with
// no DISPLAY the children run on the offscreen platform.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/startup/monotonic_clock.h"

namespace {

using vantrel::bench::Child;
using vantrel::startup::MonotonicNs;

constexpr double kTarget = 1.3;

// Milliseconds from the process start of each phase's end.
struct Start {
    double main, app, window, shown, paint;
};

std::optional<Start> startOnce(const std::string& path) {
    const std::int64_t spawned = MonotonicNs();
    const std::optional<Child> child = vantrel::bench::StartChild(path, {});
    if (!child) {
        return std::nullopt;
    }
    const std::optional<std::string> output = vantrel::bench::FinishChild(*child);
    if (!output) {
        return std::nullopt;
    }
    std::istringstream lines(*output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("startup ", 0) != 0) {
            continue;
        }
        std::map<std::string, std::int64_t> ns;
        std::istringstream in(line.substr(8));
        for (std::string word; in >> word;) {
            const std::size_t eq = word.find('=');
            if (eq != std::string::npos) {
                ns[word.substr(0, eq)] = std::strtoll(word.c_str() + eq + 1, nullptr, 10);
            }
        }
        const auto ms = [&](const char* key) {
            return static_cast<double>(ns[key] - spawned) / 1e6;
        };
        return Start{ms("main_ns"), ms("app_ns"), ms("window_ns"), ms("shown_ns"), ms("paint_ns")};
    }
    std::fprintf(stderr, "vantrel-startup: %s printed no start-up line\n", path.c_str());
    return std::nullopt;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Medians {
    std::vector<Start> starts;
    Start median() const {
        const auto of = [this](double Start::*field) {
            std::vector<double> v;
            for (const Start& s : starts) {
                v.push_back(s.*field);
            }
            return ::median(v);
        };
        return Start{of(&Start::main), of(&Start::app), of(&Start::window), of(&Start::shown),
                     of(&Start::paint)};
    }
};

void printStart(const char* what, const Start& s) {
    std::printf("%-8s %8.1f %8.1f %8.1f %8.1f %8.1f\n", what, s.main, s.app, s.window, s.shown,
                s.paint);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else {
            rounds = 0;
        }
    }
    if (rounds < 1) {
        std::fprintf(stderr, "usage: vantrel-startup [--rounds R]\n");
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    const std::filesystem::path dir =
        std::filesystem::path(vantrel::bench::SelfPath()).parent_path();
    const std::string bare = (dir / "vantrel_startup_bare").string();
    const std::string window = (dir / "vantrel_startup_window").string();

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("vantrel-startup: %d rounds of the bare window and the program, platform %s\n",
                rounds, platform != nullptr ? platform : "xcb");
    std::printf("milliseconds from the process start to the end of each phase\n");
    std::printf("%-8s %8s %8s %8s %8s %8s\n", "", "main()", "app", "window", "shown", "painted");
    std::fflush(stdout);
    Medians b, w;
    for (int round = 1; round <= rounds; ++round) {
        const std::optional<Start> bs = startOnce(bare);
        const std::optional<Start> ws = startOnce(window);
        if (!bs || !ws) {
            return 2;
        }
        b.starts.push_back(*bs);
        w.starts.push_back(*ws);
    }
    std::printf("medians:\n");
    printStart("bare", b.median());
    printStart("vantrel", w.median());
    // What the program adds, paired round by round (each pair started back to back, so both
    // see the same spell of the machine): steadier than the ratio, which falls when the bare
    // window is slow (the display server answering late) and rises when it is quick.
    std::vector<double> added;
    for (std::size_t i = 0; i < w.starts.size(); ++i) {
        added.push_back(w.starts[i].paint - b.starts[i].paint);
    }
    std::printf("added: startup %+.1f ms over the bare window (median of the rounds)\n",
                median(added));
    const double ratio = w.median().paint / b.median().paint;
    const bool met = ratio <= kTarget;
    std::printf("target: startup <= %.1f x the bare window %s\n", kTarget, met ? "met" : "MISSED");
    std::printf("ratio: startup %.2f\n", ratio);
    return met ? 0 : 1;
}
