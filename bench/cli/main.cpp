// vantrel-cli-bench: what vantrel-cli costs beside the window, measured side by side.
//
//   vantrel-cli-bench [--seconds N] [--rounds R] [--starts K]
//
// CPU: each round runs, at the same time and each in a process of its own, the window's load run
// (vantrel-load --window: the real window offscreen on the simulated bench, polling the logger
// and the meter every 10 ms and recording both) and `vantrel-cli record --demo --logger --meter
// --period 10` (the same polling and recording on the simulated bench), both for N seconds
// (default 20); the CPU time of each process (user and system, from wait4) is taken, and the
// ratio cli / window judged on the median of R rounds (default 3). Target: at most 0.3. Beside
// them, in the same rounds, the floor: a bare QCoreApplication whose 10 ms timer does nothing
// (what any program polling at that period on Qt Core's event loop costs here), its ratio to the
// window reported and not judged.
//
// Start: K times each (default 20), alternately, the time from just before the process is
// started to the first line on its stdout: `vantrel-cli read --demo --count 1 --period 10` (its
// first reading) and a bare QCoreApplication that prints a line from its event loop's first turn.
// Judged on the medians. Target: at most 1.5 times the bare start.
//
// The last line reads "ratio: cpu A start B". Exit 0 when both targets are met, 1 when one is
// missed, 2 when a run failed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kCpuTarget = 0.3;
constexpr double kStartTarget = 1.5;

std::int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Starts a program with stdout to a pipe (returned in `out`, or -1 with stdout to /dev/null) and
// stderr to /dev/null; 0 when it could not be started.
pid_t Spawn(const std::vector<std::string>& args, int* out) {
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (out != nullptr && ::pipe(pipeFds) != 0) {
        return 0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (out != nullptr) {
        ::close(pipeFds[1]);
        *out = pipeFds[0];
    }
    if (spawned != 0) {
        std::fprintf(stderr, "vantrel-cli-bench: cannot run %s\n", argv[0]);
        return 0;
    }
    return pid;
}

// Waits for the process; its CPU seconds, or nothing when it did not exit with 0.
std::optional<double> Finish(pid_t pid, const std::string& name) {
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "vantrel-cli-bench: the run of %s failed (status %d)\n", name.c_str(),
                     status);
        return std::nullopt;
    }
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Milliseconds from the start to the first line on stdout; the process must then end with 0.
std::optional<double> FirstLine(const std::vector<std::string>& args) {
    int out = -1;
    const std::int64_t start = MonotonicNs();
    const pid_t pid = Spawn(args, &out);
    if (pid == 0) {
        return std::nullopt;
    }
    std::optional<double> ms;
    char c = 0;
    for (ssize_t n; (n = ::read(out, &c, 1)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        if (c == '\n' && !ms) {
            ms = static_cast<double>(MonotonicNs() - start) / 1e6;
        }
    }
    ::close(out);
    if (!Finish(pid, args[0]) || !ms) {
        return std::nullopt;
    }
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::size_t LineCount(const std::filesystem::path& dir) {
    std::size_t lines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        lines += static_cast<std::size_t>(
            std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
    }
    return lines;
}

bool CountOf(const char* text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 100000) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 20, rounds = 3, starts = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int* target = a == "--seconds"  ? &seconds
                      : a == "--rounds" ? &rounds
                      : a == "--starts" ? &starts
                                        : nullptr;
        if (target == nullptr || i + 1 >= argc || !CountOf(argv[++i], *target)) {
            std::fputs("usage: vantrel-cli-bench [--seconds N] [--rounds R] [--starts K]\n",
                       stderr);
            return 2;
        }
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string cli = VANTREL_CLI_PATH;
    const std::string load = VANTREL_LOAD_PATH;
    const std::string bare = VANTREL_BARE_CORE_PATH;

    std::vector<double> cpuRatios, floorRatios;
    for (int r = 1; r <= rounds; ++r) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-cli-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return 2;
        }
        const std::string secondsText = std::to_string(seconds);
        const pid_t window = Spawn({load, "--window", "--seconds", secondsText}, nullptr);
        const pid_t record = Spawn({cli, "record", "--demo", "--logger", "--meter", "--period",
                                    "10", "--seconds", secondsText, "--record-dir", pattern},
                                   nullptr);
        const pid_t idle = Spawn({bare, "--ticks", secondsText}, nullptr);
        if (window == 0 || record == 0 || idle == 0) {
            return 2;
        }
        const std::optional<double> windowCpu = Finish(window, "vantrel-load --window");
        const std::optional<double> cliCpu = Finish(record, "vantrel-cli record");
        const std::optional<double> idleCpu = Finish(idle, "the bare 10 ms timer");
        const std::size_t lines = LineCount(pattern);
        std::filesystem::remove_all(pattern);
        if (!windowCpu || !cliCpu || !idleCpu) {
            return 2;
        }
        cpuRatios.push_back(*cliCpu / *windowCpu);
        floorRatios.push_back(*idleCpu / *windowCpu);
        std::printf(
            "round %d: window %.3f s cpu, cli %.3f s cpu (%zu lines in %d s), ratio %.3f; "
            "bare 10 ms timer %.3f s cpu, ratio %.3f\n",
            r, *windowCpu, *cliCpu, lines, seconds, cpuRatios.back(), *idleCpu, floorRatios.back());
        std::fflush(stdout);
    }

    std::vector<double> cliStarts, bareStarts, differences;
    for (int k = 0; k < starts; ++k) {
        const std::optional<double> b = FirstLine({bare});
        const std::optional<double> c =
            FirstLine({cli, "read", "--demo", "--count", "1", "--period", "10"});
        if (!b || !c) {
            return 2;
        }
        bareStarts.push_back(*b);
        cliStarts.push_back(*c);
        differences.push_back(*c - *b);
    }
    const double cpu = Median(cpuRatios);
    const double start = Median(cliStarts) / Median(bareStarts);
    std::printf(
        "start to first line: bare QCoreApplication %.2f ms, vantrel-cli read (first "
        "reading) %.2f ms (medians of %d); the cli adds %.2f ms\n",
        Median(bareStarts), Median(cliStarts), starts, Median(differences));
    std::printf(
        "floor: a bare QCoreApplication's 10 ms timer that does nothing costs %.3f of the "
        "window's cpu (median)\n",
        Median(floorRatios));
    std::printf("ratio: cpu %.3f start %.3f\n", cpu, start);
    return cpu <= kCpuTarget && start <= kStartTarget ? 0 : 1;
}
