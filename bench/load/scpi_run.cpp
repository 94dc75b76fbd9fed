/*
 * Runs the real window with an SCPI server on the simulated bench until standard input ends, while
 * a timer on the user-interface thread notes how late it gets to run. The program's transfers go
 * through the bounded-wait controller, then the counting one, then the bench. The record files are
 * read only after the inner block has destroyed the window, and their line counts are printed
 * beside the accepted answers counted below the window.
 */
#include "bench/load/scpi_run.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/scpi/scpi_server.h"
#include "bench/load/counting_devices.h"
#include "bench/load/window_run.h"
#include "bench/load/window_setup.h"
#include "link/bounded_device_controller.h"
#include "sim/sim_clock.h"

namespace vantrel::load {

namespace {

constexpr int kProbeMs = 5;
constexpr int kWarmupMs = 1000;

struct Lines {
    std::uint64_t whole = 0;  // ended by CR LF
    bool clean = false;       // readable, no bare LF, nothing after the last line
};

// An unreadable file gives 0 lines and not clean; an empty one gives 0 and clean. The bytes 1 CR
// LF 2 LF 3 give one whole line and not clean: the second LF has no CR before it, and the last
// byte does not end a line.
Lines CountLines(const std::filesystem::path& path) {
    Lines lines;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return lines;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool bare = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            if (i > 0 && bytes[i - 1] == '\r') {
                ++lines.whole;
            } else {
                bare = true;
            }
        }
    }
    lines.clean = !bare && (bytes.empty() || bytes.back() == '\n');
    return lines;
}

}  // namespace

int runScpi() {
    RecordDirectory directory;
    if (!directory.ok()) {
        std::fprintf(stderr, "vantrel-load: cannot make a directory for the record files\n");
        return 2;
    }
    // Each of these is built on the one before it, so the order of declaration matters:
    // destruction runs backwards and takes the outermost wrapper first.
    sim::SteadyClock clock;
    sim::SimBench bench(clock, 1);
    SetUpBench(bench);
    CountingController counting(bench);
    BoundedDeviceController hid(counting);

    qint64 longestGap = 0;
    std::uint64_t probes = 0;
    std::string loggerFile, meterFile;
    {
        TOstrel window(hid);
        window.show();
        if (!PollAndRecordBoth(window, kPollingPeriodMs)) {
            return 2;
        }
        loggerFile = window.controls().QXLogger_FileName->caption();
        meterFile = window.controls().QXFrequencyMeter_FileName->caption();
        qt::ScpiServer server(window.program());
        QString error;
        if (!server.listen(qt::ScpiEndpoint{}, &error)) {
            std::fprintf(stderr, "vantrel-load: the SCPI server cannot listen: %s\n",
                         qPrintable(error));
            return 2;
        }
        std::printf("scpi port %u\n", server.port());
        // Standard output is buffered when it is a pipe, so without the flush the driver could
        // wait for the port while the line sits here.
        std::fflush(stdout);
        QTimer::singleShot(0, [&bench] { bench.plugAll(); });

        QElapsedTimer sinceLast;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(kProbeMs);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // restart() gives the milliseconds since the last run, so the timer's own 5 ms are
            // part of every gap.
            longestGap = std::max(longestGap, sinceLast.restart());
            ++probes;
        });
        QTimer::singleShot(kWarmupMs, [&] {
            // Restarted together with the probe, so that the first gap does not include the
            // warm-up. If the input ends within that first second, both probe figures stay 0.
            sinceLast.restart();
            probe.start();
        });
        // The driver closes our standard input when its clients are done.
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&input] {
            char buffer[256];
            // Bytes that arrive are dropped; only the end of the input (0) or an error (-1) ends
            // the run. The notifier is switched off because an ended input stays readable and
            // would keep activating it.
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                input.setEnabled(false);
                QApplication::quit();
            }
        });
        QApplication::exec();
        // The server goes, then the window: its FormDestroy closes both record files.
    }
    const Lines logger = CountLines(directory.path() / loggerFile);
    const Lines meter = CountLines(directory.path() / meterFile);
    std::printf(
        "scpi-figures longest_gap_ms=%lld probes=%llu logger_accepted=%llu logger_lines=%llu "
        "meter_accepted=%llu meter_lines=%llu files_whole=%d\n",
        static_cast<long long>(longestGap), static_cast<unsigned long long>(probes),
        static_cast<unsigned long long>(counting.counts(InstrumentKind::Logger).accepted),
        static_cast<unsigned long long>(logger.whole),
        static_cast<unsigned long long>(counting.counts(InstrumentKind::FreqMeter).accepted),
        static_cast<unsigned long long>(meter.whole), logger.clean && meter.clean ? 1 : 0);
    return 0;
}

}  // namespace vantrel::load
