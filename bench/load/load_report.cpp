/*
 * Runs this program again as child processes, reads the figures line each one prints and turns the
 * figures into ratios and verdicts. The comparing runs start the children of a round together,
 * collect ratios against the baseline and judge the median of the rounds. The soak runs one window
 * alone and judges its memory growth and its record lines. The exit codes are 0 when the judged
 * targets are met, 1 when one is missed and 2 when a run gave no usable figures.
 */
#include "bench/load/load_report.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/child_process.h"
#include "bench/load/window_run.h"

namespace vantrel::load {

namespace {

constexpr double kSetRate = 1000.0 / kPollingPeriodMs;  // ticks per second of each timer
constexpr double kRateTarget = 0.99;                    // of the set rate, at least
constexpr double kCpuTarget = 1.0;                      // times the baseline's, at most
constexpr double kMemoryTarget = 1.3;
constexpr std::int64_t kSoakGrowthLimitKb = 1024;
constexpr double kHandoffTarget = 0.05;  // added to the cpu ratio by the workers, at most
constexpr double kPublishTarget = 0.1;   // added to the cpu ratio by publishing, at most

using Words = std::map<std::string, std::string>;

using bench::Child;
using bench::StartChild;

// Waits for the child and returns the words of its figures line, or nothing when it failed or
// printed none.
std::optional<Words> figuresOf(const Child& child) {
    const std::optional<std::string> output = bench::FinishChild(child);
    if (!output) {
        return std::nullopt;
    }
    std::istringstream lines(*output);
    for (std::string line; std::getline(lines, line);) {
        // Only a line that starts with the prefix counts, and the first such line is the one used;
        // other output of the child is skipped.
        if (line.rfind("figures ", 0) != 0) {
            continue;
        }
        Words words;
        // The prefix is 8 characters long. From "figures ticks=900 cpu=0.45" this leaves two
        // words, stored as ticks -> 900 and cpu -> 0.45; a word without '=' is dropped.
        std::istringstream in(line.substr(8));
        for (std::string word; in >> word;) {
            const std::size_t eq = word.find('=');
            if (eq != std::string::npos) {
                words[word.substr(0, eq)] = word.substr(eq + 1);
            }
        }
        return words;
    }
    std::fprintf(stderr, "vantrel-load: the %s run printed no figures\n", child.name.c_str());
    return std::nullopt;
}

// Starts and waits in one step, which suits a run on its own. Runs that must overlap call
// StartChild for each child first and figuresOf afterwards.
std::optional<Words> runChild(const std::string& self, const std::vector<std::string>& args) {
    const std::optional<Child> child = StartChild(self, args);
    return child ? figuresOf(*child) : std::nullopt;
}

// A missing key and a text that is no number both give 0, so code that divides by a figure has to
// guard against 0.
double number(const Words& w, const std::string& key) {
    const auto it = w.find(key);
    return it == w.end() ? 0.0 : std::strtod(it->second.c_str(), nullptr);
}

// Turns the settings back into command line words for the child. The direct, mqtt and keep words
// are added only when set, so leaving one out is how a run switches it off.
std::vector<std::string> childArgs(const char* mode, const RunSettings& s, bool keepFiles) {
    std::vector<std::string> args{mode, "--seconds", std::to_string(s.seconds), "--warmup",
                                  std::to_string(s.warmup)};
    if (s.direct) {
        args.emplace_back("--direct");
    }
    if (!s.mqtt.empty()) {
        args.emplace_back("--mqtt");
        args.push_back(s.mqtt);
    }
    if (keepFiles) {
        args.emplace_back("--keep");
    }
    return args;
}

int availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the cores in this process's affinity mask, which can be fewer than the machine has; 0
    // means the query failed.
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

void printSetting(const char* what, const RunSettings& s) {
    std::printf(
        "vantrel-load %s: %d s a run, the first %d s warm-up; logger and meter polled "
        "every %d ms (%.0f ticks/s set); %u cores, %d available to this process\n",
        what, s.seconds, s.warmup, kPollingPeriodMs, kSetRate, std::thread::hardware_concurrency(),
        availableCores());
}

// The figures of one run as the reports show them.
struct Shown {
    double seconds;
    double rate;          // ticks per second of the timer named
    double cpuPerTickMs;  // per tick of that timer
    double cpuLoad;       // percent of one core
    double peakMb;
};

// Derives the shown values from the raw sums, with 0 where the divisor is 0. For example 5000
// ticks and 2 s of CPU in 50 s give 100 ticks/s, 0.4 ms per tick and a load of 4 percent.
Shown shown(const Words& w, const std::string& ticksKey) {
    Shown s{};
    s.seconds = number(w, "seconds");
    const double ticks = number(w, ticksKey);
    const double cpu = number(w, "cpu");
    s.rate = s.seconds > 0 ? ticks / s.seconds : 0;
    s.cpuPerTickMs = ticks > 0 ? cpu / ticks * 1000.0 : 0;
    s.cpuLoad = s.seconds > 0 ? cpu / s.seconds * 100.0 : 0;
    s.peakMb = number(w, "peak_kb") / 1024.0;
    return s;
}

double perSecond(const Words& w, const std::string& key) {
    const double seconds = number(w, "seconds");
    return seconds > 0 ? number(w, key) / seconds : 0;
}

// A part of the CPU time per period: microseconds per tick of the run's main timer.
double microsPerTick(const Words& w, const std::string& nsKey, const std::string& ticksKey) {
    const double ticks = number(w, ticksKey);
    // Nanoseconds per tick divided by 1000: 2,000,000 ns over 100 ticks are 20,000 ns, shown as 20
    // microseconds.
    return ticks > 0 ? number(w, nsKey) / ticks / 1000.0 : 0;
}

// "oscilloscope replot 412.0 (20.0/s, 2.06 ms each)"
std::string replotPart(const Words& w, const char* what, const std::string& prefix,
                       const std::string& ticksKey) {
    // The prefix picks the chart's figures and is empty for the baseline. The first number spreads
    // the replots over the ticks: at 100 ticks and 20 replots a second, a replot of 2.06 ms falls
    // on five ticks, which makes 412 microseconds per tick.
    const double replots = number(w, prefix + "replots");
    char text[160];
    std::snprintf(text, sizeof text, "%s %.1f (%.1f/s, %.2f ms each)", what,
                  microsPerTick(w, prefix + "replot_ns", ticksKey),
                  perSecond(w, prefix + "replots"),
                  replots > 0 ? number(w, prefix + "replot_ns") / replots / 1e6 : 0.0);
    return text;
}

// Where the CPU time of a period goes: the ticks and replots measured inside, the rest (the
// painting of labels and edits, the other timers, the event loop) as the difference.
void printBreakdown(const Words& base, const Words& win) {
    // CPU seconds per tick, scaled to microseconds. Taking at least 1 tick as the divisor avoids a
    // division by zero when the run had none.
    const double baseTotal = number(base, "cpu") / std::max(1.0, number(base, "ticks")) * 1e6;
    const double baseTick = microsPerTick(base, "tick_ns", "ticks");
    const double baseReplot = microsPerTick(base, "replot_ns", "ticks");
    std::printf("where the cpu time of a period goes, in microseconds (thread cpu inside each):\n");
    std::printf("  baseline: tick %.1f, %s, the rest %.1f; all %.1f\n", baseTick,
                replotPart(base, "replot", "", "ticks").c_str(), baseTotal - baseTick - baseReplot,
                baseTotal);
    // Every part of the window, the meter's ticks included, is divided by the logger's tick count.
    // With one common divisor the parts can be subtracted from the total; dividing the meter's
    // time by its own count would distort the rest whenever the two counts differ.
    const std::string t = "logger_ticks";
    const double winTotal = number(win, "cpu") / std::max(1.0, number(win, t)) * 1e6;
    const double logger = microsPerTick(win, "logger_tick_ns", t);
    const double meter = microsPerTick(win, "meter_tick_ns", t);
    const double osc = microsPerTick(win, "osc_replot_ns", t);
    const double strip = microsPerTick(win, "analyser_replot_ns", t);
    std::printf("  window: logger tick %.1f, meter tick %.1f, %s, %s, the rest %.1f; all %.1f\n",
                logger, meter, replotPart(win, "oscilloscope replot", "osc_", t).c_str(),
                replotPart(win, "strip chart replot", "analyser_", t).c_str(),
                winTotal - logger - meter - osc - strip, winTotal);
}

struct LineCheck {
    bool ok;
    std::string text;
};

LineCheck recordLines(const Words& w) {
    const auto one = [&w](const char* name, std::string& text) {
        const std::string k(name);
        const long long lines = static_cast<long long>(number(w, k + "_lines"));
        const long long accepted = static_cast<long long>(number(w, k + "_accepted"));
        const bool whole = number(w, k + "_file_whole") == 1;
        // Equal counts alone are not enough: a run in which nothing was answered would pass with 0
        // lines for 0 answers. A missing file_whole figure reads as 0 and fails too.
        const bool ok = whole && accepted > 0 && lines == accepted;
        text += k + " " + std::to_string(lines) + " lines for " + std::to_string(accepted) +
                " accepted answers" + (whole ? "" : " (file not whole CR LF lines)") +
                (ok ? "" : " MISMATCH");
        return ok;
    };
    LineCheck check{true, {}};
    check.ok = one("logger", check.text);
    check.text += ", ";
    // The call stands before check.ok so that it runs even after the logger has failed; the other
    // way round, && would skip it and the meter would be absent from the text.
    check.ok = one("meter", check.text) && check.ok;
    return check;
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

}  // namespace

namespace {

// The rate is a share of the set rate; cpu and memory are the window's figure over the baseline's,
// with 0 standing for a baseline figure that was not above 0.
struct Ratios {
    double rate, cpu, memory;
};

// One round: the baseline and the window at the same time, so that both see the same load of
// the machine. Prints the figures of both; nothing when a run failed.
std::optional<Ratios> loadRound(const std::string& self, const RunSettings& settings,
                                bool keepFiles) {
    const std::optional<Child> baseChild =
        StartChild(self, childArgs("--baseline", settings, false));
    if (!baseChild) {
        return std::nullopt;
    }
    const std::optional<Child> winChild =
        StartChild(self, childArgs("--window", settings, keepFiles));
    // Waiting begins only after both starts, otherwise the runs would follow each other instead of
    // sharing the machine's load. The baseline is waited for even when the window could not be
    // started.
    const std::optional<Words> base = figuresOf(*baseChild);
    const std::optional<Words> win = winChild ? figuresOf(*winChild) : std::nullopt;
    if (!base || !win) {
        return std::nullopt;
    }
    const Shown b = shown(*base, "ticks");
    const Shown w = shown(*win, "logger_ticks");
    const double meterRate = perSecond(*win, "meter_ticks");

    std::printf("%-34s %-16s %-14s %-10s %s\n", "", "ticks/s", "cpu per tick", "cpu load",
                "peak memory (heap in use)");
    std::printf("%-34s %-16.1f %7.4f ms     %5.2f %%    %.1f MB (%.1f MB)\n",
                "baseline (one plain chart)", b.rate, b.cpuPerTickMs, b.cpuLoad, b.peakMb,
                number(*base, "heap_kb") / 1024.0);
    char rates[64];
    std::snprintf(rates, sizeof rates, "%.1f, %.1f", w.rate, meterRate);
    std::printf("%-34s %-16s %7.4f ms     %5.2f %%    %.1f MB (%.1f MB)\n",
                "window (logger, meter)", rates, w.cpuPerTickMs, w.cpuLoad, w.peakMb,
                number(*win, "heap_kb") / 1024.0);
    std::printf(
        "(cpu per tick of the window: one logger tick and one meter tick, both due "
        "every %d ms)\n",
        kPollingPeriodMs);
    printBreakdown(*base, *win);
    // Only the text is used here: a mismatch is printed but does not change the ratios or the exit
    // code of the load run.
    std::printf("record lines: %s\n", recordLines(*win).text.c_str());
    std::fflush(stdout);
    // The slower of the two timers decides the rate: with 100 ticks/s set, 100 and 98 give 0.98,
    // which misses the target of 0.99.
    return Ratios{std::min(w.rate, meterRate) / kSetRate,
                  b.cpuPerTickMs > 0 ? w.cpuPerTickMs / b.cpuPerTickMs : 0,
                  b.peakMb > 0 ? w.peakMb / b.peakMb : 0};
}

// Takes a copy, so sorting leaves the caller's round order alone. The list must not be empty. An
// odd count gives the middle value, an even one the mean of the middle two: 0.8 and 1.2 give 1.0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

// Needs at least one round, since the medians are taken without a test for empty lists. A failed
// round ends the whole run with 2, whatever the earlier rounds gave.
int LoadRun(const std::string& self, const RunSettings& settings, int rounds, bool keepFiles) {
    printSetting("load run", settings);
    if (rounds > 1) {
        std::printf(
            "%d rounds of the baseline and the window; the targets are judged on the "
            "median ratios\n",
            rounds);
    }
    std::fflush(stdout);
    std::vector<double> rate, cpu, memory;
    for (int round = 1; round <= rounds; ++round) {
        if (rounds > 1) {
            std::printf("round %d:\n", round);
        }
        const std::optional<Ratios> r = loadRound(self, settings, keepFiles);
        if (!r) {
            return 2;
        }
        if (rounds > 1) {
            std::printf("round %d ratios: rate %.3f cpu %.2f memory %.2f\n", round, r->rate, r->cpu,
                        r->memory);
        }
        rate.push_back(r->rate);
        cpu.push_back(r->cpu);
        memory.push_back(r->memory);
    }
    // Each median is taken on its own, so the three ratios may come from different rounds.
    const double rateRatio = median(rate);
    const double cpuRatio = median(cpu);
    const double memoryRatio = median(memory);
    const bool rateMet = rateRatio >= kRateTarget;
    // A ratio of 0 means there was no baseline figure to compare with. Without the test above 0 it
    // would pass as the best possible result; the rate needs no such test because 0 already fails
    // it.
    const bool cpuMet = cpuRatio > 0 && cpuRatio <= kCpuTarget;
    const bool memoryMet = memoryRatio > 0 && memoryRatio <= kMemoryTarget;
    std::printf(
        "targets: rate >= %.2f of the set rate %s; cpu <= %.1f x baseline %s; "
        "memory <= %.1f x baseline %s\n",
        kRateTarget, verdict(rateMet), kCpuTarget, verdict(cpuMet), kMemoryTarget,
        verdict(memoryMet));
    std::printf("ratios: rate %.3f cpu %.2f memory %.2f\n", rateRatio, cpuRatio, memoryRatio);
    return rateMet && cpuMet && memoryMet ? 0 : 1;
}

namespace {

// What a second window (`other`) adds to the window's cpu ratio against the baseline, the three
// run at the same time each round; judged on the median of the rounds against `target`.
// `withText` and `withoutText` name what differs ("with the workers", "without").
struct SideBySide {
    const char* name;         // "hand-off"
    const char* withText;     // the window's own settings
    const char* withoutText;  // `other`'s
    bool addedByFirst;        // the first window's ratio less the other's (else the reverse)
    double target;
};

int sideBySideRun(const std::string& self, const RunSettings& settings, const RunSettings& other,
                  int rounds, const SideBySide& run) {
    // The local names fit the hand-off run only. In the publish run `direct` is the publishing
    // window, and `withWorkers` holds the ratios of the window that does not publish.
    const RunSettings& direct = other;
    std::vector<double> withWorkers, without, added;
    for (int round = 1; round <= rounds; ++round) {
        const std::optional<Child> baseChild =
            StartChild(self, childArgs("--baseline", settings, false));
        const std::optional<Child> winChild =
            StartChild(self, childArgs("--window", settings, false));
        const std::optional<Child> directChild =
            StartChild(self, childArgs("--window", direct, false));
        // Each child that did start is waited for before the check below, so a failed start does
        // not leave the others running behind the return.
        const std::optional<Words> base = baseChild ? figuresOf(*baseChild) : std::nullopt;
        const std::optional<Words> win = winChild ? figuresOf(*winChild) : std::nullopt;
        const std::optional<Words> dir = directChild ? figuresOf(*directChild) : std::nullopt;
        if (!base || !win || !dir) {
            return 2;
        }
        const Shown b = shown(*base, "ticks");
        const Shown w = shown(*win, "logger_ticks");
        const Shown d = shown(*dir, "logger_ticks");
        // Both ratios divide by this figure, so a baseline without CPU time or ticks counts as a
        // failed run.
        if (b.cpuPerTickMs <= 0) {
            return 2;
        }
        withWorkers.push_back(w.cpuPerTickMs / b.cpuPerTickMs);
        without.push_back(d.cpuPerTickMs / b.cpuPerTickMs);
        // The sign is chosen so that a positive value is extra cost. Hand-off ratios of 0.80 with
        // the workers and 0.76 without add 0.04; publish ratios of 0.80 without and 0.92 with
        // publishing add 0.12.
        added.push_back(run.addedByFirst ? withWorkers.back() - without.back()
                                         : without.back() - withWorkers.back());
        std::printf(
            "round %d: cpu per tick baseline %.4f ms, window %.4f ms %s "
            "(%.1f ticks/s), %.4f ms %s (%.1f ticks/s); ratios %.2f and %.2f, "
            "added %+.2f\n",
            round, b.cpuPerTickMs, w.cpuPerTickMs, run.withText, w.rate, d.cpuPerTickMs,
            run.withoutText, d.rate, withWorkers.back(), without.back(), added.back());
        std::fflush(stdout);
    }
    // This is the median of the differences within each round, where both windows saw the same
    // load. It need not equal the difference of the two medians printed beside it: pairs 1.0/0.9,
    // 1.2/0.8 and 1.1/1.1 add 0.1, while their medians differ by 0.2.
    const double addedRatio = median(added);
    // A negative difference, where the feature came out cheaper, also meets the target.
    const bool met = addedRatio <= run.target;
    std::printf("%s: cpu ratio %.2f %s, %.2f %s, added %+.2f (at most %+.2f) %s\n", run.name,
                median(withWorkers), run.withText, median(without), run.withoutText, addedRatio,
                run.target, verdict(met));
    return met ? 0 : 1;
}

}  // namespace

int HandoffRun(const std::string& self, const RunSettings& settings, int rounds) {
    printSetting("hand-off run", settings);
    std::printf(
        "%d rounds of the baseline, the window and the window calling its instruments "
        "directly, the three at the same time; judged on the median of the rounds\n",
        rounds);
    std::fflush(stdout);
    // The second window differs from the first in this one flag. The settings passed in should not
    // have it set already, or both windows would run alike and the difference would say nothing.
    RunSettings direct = settings;
    direct.direct = true;
    return sideBySideRun(self, settings, direct, rounds,
                         {"hand-off", "with the workers", "without", true, kHandoffTarget});
}

int PublishRun(const std::string& self, const RunSettings& settings, int rounds) {
    printSetting("publish run", settings);
    std::printf(
        "%d rounds of the baseline, the window and the window publishing every reading to "
        "%s, the three at the same time; judged on the median of the rounds\n",
        rounds, settings.mqtt.c_str());
    std::fflush(stdout);
    // Here the caller's settings describe the publishing window, so the copy without mqtt goes
    // first and the baseline gets no --mqtt either. An empty mqtt in the settings would make both
    // windows the same.
    RunSettings plain = settings;
    plain.mqtt.clear();
    return sideBySideRun(self, plain, settings, rounds,
                         {"publish", "without publishing", "publishing", false, kPublishTarget});
}

int SoakRun(const std::string& self, const RunSettings& settings, bool keepFiles) {
    printSetting("soak", settings);
    std::fflush(stdout);
    const std::optional<Words> win = runChild(self, childArgs("--window", settings, keepFiles));
    if (!win) {
        return 2;
    }
    const Shown w = shown(*win, "logger_ticks");
    const double meterRate = perSecond(*win, "meter_ticks");
    // Figures that are missing come out as 0 here as well.
    const auto kb = [&win](const char* key) {
        return static_cast<std::int64_t>(number(*win, key));
    };
    // Measured from the start figure to the highest one, so a rise that falls back before the end
    // still counts. From 80,000 kB a maximum of 80,900 grows by 900 and passes, while 81,100 grows
    // by 1100 and misses the limit of 1024.
    const std::int64_t growth = kb("rss_max_kb") - kb("rss_start_kb");
    std::printf(
        "window: %.1f logger and %.1f meter ticks/s, %.4f ms cpu per tick, %.2f %% cpu, "
        "peak %.1f MB\n",
        w.rate, meterRate, w.cpuPerTickMs, w.cpuLoad, w.peakMb);
    std::printf(
        "resident memory after the warm-up: %lld kB at the start, %lld kB at most, "
        "%lld kB at the end (%d samples, one a second)\n",
        static_cast<long long>(kb("rss_start_kb")), static_cast<long long>(kb("rss_max_kb")),
        static_cast<long long>(kb("rss_end_kb")), static_cast<int>(number(*win, "rss_samples")));
    const LineCheck lines = recordLines(*win);
    const bool memoryMet = growth <= kSoakGrowthLimitKb;
    std::printf("soak: memory growth %lld kB (at most %lld) %s; record lines: %s %s\n",
                static_cast<long long>(growth), static_cast<long long>(kSoakGrowthLimitKb),
                verdict(memoryMet), lines.text.c_str(), verdict(lines.ok));
    // Both the memory and the record lines must hold; the tick rates and the CPU figures printed
    // above are not judged here.
    return memoryMet && lines.ok ? 0 : 1;
}

}  // namespace vantrel::load
