// vantrel-cli: the bench without a window. The subcommands (subcommand.h) run the same program as
// the window on controls held in memory, on Qt Core alone: no display is needed or opened.
//
// Exit codes: 0 done, 1 a failure at run time (said why), 2 a refused command line (said why,
// with the usage line; nothing is written or sent).
#include <malloc.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "app/cli/subcommand.h"
#include "link/bounded_hid_device.h"
#include "version/vantrel_version.h"

namespace {

using vantrel::cli::Subcommand;

void PrintProgramHelp(std::FILE* out) {
    std::fputs(
        "usage: vantrel-cli SUBCOMMAND [OPTIONS]\n"
        "The bench without a window: the instruments from a terminal, a script or a service.\n\n"
        "subcommands:\n",
        out);
    for (const Subcommand* s : vantrel::cli::Subcommands()) {
        std::fprintf(out, "  %-10.*s %.*s\n", static_cast<int>(s->name.size()), s->name.data(),
                     static_cast<int>(s->summary.size()), s->summary.data());
    }
    std::fputs(
        "\n"
        "  --demo on any subcommand uses the simulated bench instead of the HID bus.\n"
        "  vantrel-cli SUBCOMMAND --help tells a subcommand's options.\n"
        "  vantrel-cli --version prints the version.\n\n"
        "exit codes: 0 done, 1 failure at run time, 2 bad command line\n",
        out);
}

void PrintUsage(std::FILE* out, const Subcommand& s) {
    std::fprintf(out, "usage: %.*s\n", static_cast<int>(s.usage.size()), s.usage.data());
}

void PrintHelp(const Subcommand& s) {
    PrintUsage(stdout, s);
    std::fprintf(stdout, "%.*s\n\n%.*s", static_cast<int>(s.summary.size()), s.summary.data(),
                 static_cast<int>(s.options.size()), s.options.data());
    std::fputs(
        "  --demo        the simulated bench instead of the HID bus\n"
        "  --help        this text\n",
        stdout);
}

bool AsksHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--") {
            return false;
        }
        if (a == "--help" || a == "-h") {
            return true;
        }
    }
    return false;
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("vantrel-cli: no subcommand given\n", stderr);
        std::fputs("usage: vantrel-cli SUBCOMMAND [OPTIONS] (vantrel-cli --help lists them)\n",
                   stderr);
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        PrintProgramHelp(stdout);
        return 0;
    }
    if (first == "--version" || first == "-v") {
        std::printf("vantrel-cli %s\n", VANTREL_VERSION);
        return 0;
    }
    const Subcommand* command = nullptr;
    for (const Subcommand* s : vantrel::cli::Subcommands()) {
        if (s->name == first) {
            command = s;
        }
    }
    if (command == nullptr) {
        std::fprintf(stderr, "vantrel-cli: unknown subcommand \"%s\"\n", first.c_str());
        std::fputs("usage: vantrel-cli SUBCOMMAND [OPTIONS] (vantrel-cli --help lists them)\n",
                   stderr);
        return 2;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    if (AsksHelp(args)) {
        PrintHelp(*command);
        return 0;
    }
    // The Qt application a subcommand makes sees the program name alone.
    int qtArgc = 1;
    vantrel::cli::CommandContext context{qtArgc, argv, std::move(args)};
    const std::string name(command->name);
    try {
        return command->run(context);
    } catch (const vantrel::cli::UsageError& e) {
        std::fprintf(stderr, "vantrel-cli %s: %s\n", name.c_str(), e.what());
        PrintUsage(stderr, *command);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel-cli %s: %s\n", name.c_str(), e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Every thread allocates from the one malloc arena. A device worker's first allocation (an
    // instrument's strings, in its first transfers) would otherwise make an arena of its own,
    // reserving and mapping it: 0.1 ms of the first worker's first calls, on the way to the
    // first reading, for the few small blocks a worker ever holds.
    mallopt(M_ARENA_MAX, 1);
    const int code = Run(argc, argv);
    // A transfer still stuck in the kernel ends within its time-out, and only then does the
    // process end.
    vantrel::JoinDeviceWorkers();
    return code;
}
