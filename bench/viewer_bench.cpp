// The record viewer on a long recording beside pandas, in one run:
//
//   vantrel_bench_viewer [--lines N] [--dir DIR]
//
// Makes (or reuses, in DIR, default $TMPDIR/vantrel-viewer-bench) a logger record file of N
// lines (default 25 000 000, about 1.2 GB) written by the program's own record line code, in one
// mode throughout (pandas stops at a line of another field count), then
// measures, each in a process of its own so that its peak memory is its own:
//   - pandas: python3 -c "import pandas; pandas.read_csv(FILE, sep=';', decimal=',',
//     header=None)": wall time and peak memory;
//   - the viewer (offscreen): time to the first picture drawn with lines in it, time to the
//     whole file read, peak memory; then the redraw time of zoom and pan steps at zoom levels
//     from the whole file down to a second.
// Prints the figures and the ratios against the goals.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/viewer/record_plot.h"
#include "app/viewer/record_source.h"
#include "testsupport/record_file_maker.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs argv in a child and waits for it; its wall time and peak resident memory.
Run RunChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    Run run;
    struct rusage usage {};
    int status = 0;
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.seconds = SecondsSince(start);
        run.peakKiB = usage.ru_maxrss;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

long SelfPeakKiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child's part: open the file in the viewer's source and plot, offscreen.
int MeasureViewer(int argc, char** argv, const std::string& path, const std::string& figures) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto start = Clock::now();
    QApplication app(argc, argv);
    vantrel::viewer::RecordSource source(path, false);
    vantrel::viewer::RecordPlot plot(',');
    plot.resize(1600, 600);
    plot.setSources({&source});
    QImage image(plot.size(), QImage::Format_RGB32);
    double firstPicture = -1;
    std::uint64_t linesAtFirst = 0;
    while (true) {
        const bool done = source.status().ended;
        if (firstPicture < 0 && source.pyramid().lines() > 0) {
            plot.render(&image);
            firstPicture = SecondsSince(start);
            linesAtFirst = source.pyramid().lines();
        }
        if (done) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double whole = SecondsSince(start);
    const vantrel::viewer::SourceStatus st = source.status();

    // Zoom and pan: at each span, ten pan steps of a tenth and a zoom in and out, each redrawn.
    std::int64_t first = 0;
    std::int64_t last = 0;
    source.pyramid().timeRange(first, last);
    std::printf("viewer: %llu lines, %llu faults, pyramid %.1f MiB\n",
                static_cast<unsigned long long>(st.rows),
                static_cast<unsigned long long>(st.problemCount),
                static_cast<double>(source.pyramid().memoryBytes()) / (1 << 20));
    const std::pair<const char*, std::int64_t> spans[] = {
        {"whole file", last - first + 1}, {"one day", 86'400'000}, {"one hour", 3'600'000},
        {"one minute", 60'000},           {"ten seconds", 10'000}, {"one second", 1'000}};
    double worst = 0;
    for (const auto& [name, span] : spans) {
        const std::int64_t mid = first + (last - first) * 2 / 3;
        plot.setRange(mid - span / 2, mid + span / 2);
        double slowest = 0;
        double total = 0;
        for (int step = 0; step < 12; ++step) {
            if (step < 10) {
                const std::int64_t shift = span / 10;
                plot.setRange(plot.from() + shift, plot.to() + shift);
            } else {
                plot.zoomAt(step == 10 ? 0.8 : 1.25, plot.width() / 2);
            }
            const auto t0 = Clock::now();
            plot.render(&image);
            const double ms = SecondsSince(t0) * 1000;
            slowest = std::max(slowest, ms);
            total += ms;
        }
        worst = std::max(worst, slowest);
        std::printf("redraw at %-12s mean %6.2f ms, slowest %6.2f ms\n", name, total / 12, slowest);
    }
    std::printf("first picture %.3f s (%llu lines read by then)\n", firstPicture,
                static_cast<unsigned long long>(linesAtFirst));
    std::printf("whole file read %.3f s\n", whole);
    std::printf("slowest redraw %.2f ms\n", worst);
    std::fflush(stdout);
    if (std::FILE* out = std::fopen(figures.c_str(), "w")) {
        std::fprintf(out, "%.6f %.6f %.4f %ld\n", firstPicture, whole, worst, SelfPeakKiB());
        std::fclose(out);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--measure") == 0) {
        int qtArgc = 1;
        return MeasureViewer(qtArgc, argv, argv[2], argv[3]);
    }
    std::uint64_t lines = 25'000'000;
    std::string dir = (std::filesystem::temp_directory_path() / "vantrel-viewer-bench").string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--lines") == 0) {
            lines = std::strtoull(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--dir") == 0) {
            dir = argv[i + 1];
        }
    }
    // The file is kept between runs: its making takes longer than the measurements.
    const std::string sub = dir + "/" + std::to_string(lines);
    std::filesystem::create_directories(sub);
    std::string path;
    for (const auto& entry : std::filesystem::directory_iterator(sub)) {
        if (entry.path().extension() == ".csv" && std::filesystem::exists(sub + "/complete")) {
            path = entry.path().string();
        }
    }
    if (path.empty()) {
        std::filesystem::remove_all(sub);
        std::filesystem::create_directories(sub);
        const auto start = Clock::now();
        path = vantrel::testing::MakeRecordFile(sub, {lines, 10, 60'000, ',', false}).path;
        std::FILE* mark = std::fopen((sub + "/complete").c_str(), "w");
        if (mark != nullptr) {
            std::fclose(mark);
        }
        std::printf("made %s in %.1f s\n", path.c_str(), SecondsSince(start));
    }
    const auto size = static_cast<double>(std::filesystem::file_size(path));
    std::printf("file %s: %.0f MB, %llu lines\n", path.c_str(), size / 1e6,
                static_cast<unsigned long long>(lines));
    std::fflush(stdout);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string figures = sub + "/figures";
    const Run viewer = RunChild({self, "--measure", path, figures});
    double first = 0;
    double whole = 0;
    double redraw = 0;
    long peak = 0;
    if (std::FILE* in = std::fopen(figures.c_str(), "r")) {
        if (std::fscanf(in, "%lf %lf %lf %ld", &first, &whole, &redraw, &peak) != 4) {
            whole = 0;
        }
        std::fclose(in);
    }
    const Run pandas = RunChild(
        {"/usr/bin/python3", "-c",
         "import pandas, sys; pandas.read_csv(sys.argv[1], sep=';', decimal=',', header=None)",
         path});
    if (pandas.status != 0 || viewer.status != 0) {
        std::fprintf(stderr, "a run failed (pandas %d, viewer %d)\n", pandas.status, viewer.status);
        return 1;
    }
    std::printf("pandas read_csv: %.2f s, peak %.0f MiB\n", pandas.seconds,
                static_cast<double>(pandas.peakKiB) / 1024);
    std::printf("whole file read: viewer %.2f s, pandas %.2f s: ratio %.3f (goal below 0.2)\n",
                whole, pandas.seconds, whole / pandas.seconds);
    std::printf("first picture: %.3f s (goal within 0.5 s)\n", first);
    std::printf("peak memory: %.0f MiB = %.3f of the file (goal below 0.25)\n",
                static_cast<double>(viewer.peakKiB) / 1024,
                static_cast<double>(viewer.peakKiB) * 1024 / size);
    std::printf("slowest zoom or pan redraw: %.2f ms (goal within 16 ms)\n", redraw);
    return 0;
}
