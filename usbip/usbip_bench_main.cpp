// vantrel-usbip-bench: the simulated bench instruments as USB devices over USB/IP, for any Linux
// machine's vhci-hcd and the stock usbip tools (bench_options.h: the command line;
// usbip_server.h: what is answered and logged). Logs on standard error; ends on SIGINT or
// SIGTERM, unplugging every attached instrument.
#include <csignal>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "usbip/bench_options.h"
#include "usbip/offered_bench.h"
#include "usbip/usbip_server.h"
#include "version/vantrel_version.h"

namespace {

vantrel::usbip::UsbipServer* g_server = nullptr;

void Stop(int /*signal*/) {
    if (g_server != nullptr) {
        g_server->requestStop();
    }
}

std::mutex g_logMutex;

void Log(const std::string& line) {
    const std::lock_guard<std::mutex> lock(g_logMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantrel::usbip;
    BenchOptions options;
    try {
        options = ParseBenchOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-usbip-bench: %s\nTry 'vantrel-usbip-bench --help'.\n",
                     e.what());
        return 2;
    }
    if (options.help) {
        std::fputs(BenchUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vantrel-usbip-bench %s\n", VANTREL_VERSION);
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    try {
        OfferedBench bench(options.offers);
        UsbipServer server(bench.devices(), options.server, Log);
        for (const std::string& line : bench.describe()) {
            Log("offering " + line);
        }
        g_server = &server;
        struct sigaction action {};
        action.sa_handler = Stop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        server.run();
        // Every connection has ended; a signal from now on finds no server.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        g_server = nullptr;
        Log("stopped");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-usbip-bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
