// vantrel-startup: how long the vantrel program takes to show its window, beside a bare Qt window
// measured in the same run.
//
//   vantrel-startup [--rounds R] [--pause MS]
//
// Each round starts the bare window (vantrel_startup_bare: a plain QWidget of the main window's
// size, Qt Widgets alone) and the program (vantrel_startup_window: what vantrel does at start),
// in an order drawn at random each round, each in a fresh process after a pause of MS
// milliseconds (default 500: a child started straight after another's exit finds the machine
// still busy with it, which slows its start and hides part of the difference), and takes the
// time from just before the process is started to the first map of its window and to its first
// paint; R rounds (default 20) are judged on the medians. Prints the medians of each phase of
// both (process start to main(), the application object, the window built, shown, mapped,
// first paint), what the program adds in milliseconds (the median of the rounds' differences),
// the ratios at the first map and the first paint, and the ratio line (the larger of the two)
//     ratio: startup 1.23
// Exit 0 when the program takes at most kTarget times the bare window's time at both, 1 when it
// takes longer, 2 when a run failed. Run it on the display to be measured (e.g. under xvfb-run);
// with no DISPLAY the children run on the offscreen platform.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_process.h"
#include "bench/startup/monotonic_clock.h"

namespace {

using vantrel::bench::Child;
using vantrel::startup::MonotonicNs;

constexpr double kTarget = 1.3;

// Milliseconds from the process start of each phase's end.
struct Start {
    double main, app, window, shown, map, paint;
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
        return Start{ms("main_ns"),  ms("app_ns"), ms("window_ns"),
                     ms("shown_ns"), ms("map_ns"), ms("paint_ns")};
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
        return Start{of(&Start::main),  of(&Start::app), of(&Start::window),
                     of(&Start::shown), of(&Start::map), of(&Start::paint)};
    }
};

void printStart(const char* what, const Start& s) {
    std::printf("%-8s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n", what, s.main, s.app, s.window,
                s.shown, s.map, s.paint);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 20;
    int pauseMs = 500;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (a == "--pause" && i + 1 < argc) {
            pauseMs = std::atoi(argv[++i]);
        } else {
            rounds = 0;
        }
    }
    if (rounds < 1 || pauseMs < 0 || pauseMs > 60000) {
        std::fprintf(stderr, "usage: vantrel-startup [--rounds R] [--pause MS]\n");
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
    std::printf(
        "vantrel-startup: %d rounds of the bare window and the program in random order, a pause "
        "of %d ms before each start, platform %s\n",
        rounds, pauseMs, platform != nullptr ? platform : "xcb");
    std::printf("milliseconds from the process start to the end of each phase\n");
    std::printf("%-8s %8s %8s %8s %8s %8s %8s\n", "", "main()", "app", "window", "shown", "mapped",
                "painted");
    std::fflush(stdout);
    Medians b, w;
    std::mt19937 coin(std::random_device{}());
    const auto pausedStart = [pauseMs](const std::string& path) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        return startOnce(path);
    };
    int bareFirst = 0;
    for (int round = 1; round <= rounds; ++round) {
        std::optional<Start> bs, ws;
        if (coin() % 2 == 0) {
            ++bareFirst;
            bs = pausedStart(bare);
            ws = pausedStart(window);
        } else {
            ws = pausedStart(window);
            bs = pausedStart(bare);
        }
        if (!bs || !ws) {
            return 2;
        }
        b.starts.push_back(*bs);
        w.starts.push_back(*ws);
    }
    std::printf("the bare window started first in %d of %d rounds\n", bareFirst, rounds);
    std::printf("medians:\n");
    printStart("bare", b.median());
    printStart("vantrel", w.median());
    // What the program adds, paired round by round (each pair started back to back, so both
    // see the same spell of the machine): steadier than the ratio, which falls when the bare
    // window is slow (the display server answering late) and rises when it is quick.
    std::vector<double> addedMap, addedPaint;
    for (std::size_t i = 0; i < w.starts.size(); ++i) {
        addedMap.push_back(w.starts[i].map - b.starts[i].map);
        addedPaint.push_back(w.starts[i].paint - b.starts[i].paint);
    }
    std::printf(
        "added: %+.1f ms to the first map, %+.1f ms to the first paint over the bare window "
        "(medians of the rounds)\n",
        median(addedMap), median(addedPaint));
    const double mapRatio = w.median().map / b.median().map;
    const double paintRatio = w.median().paint / b.median().paint;
    const double ratio = std::max(mapRatio, paintRatio);
    const bool met = ratio <= kTarget;
    std::printf("ratios: first map %.2f, first paint %.2f\n", mapRatio, paintRatio);
    std::printf("target: startup <= %.1f x the bare window at both %s\n", kTarget,
                met ? "met" : "MISSED");
    std::printf("ratio: startup %.2f\n", ratio);
    return met ? 0 : 1;
}
