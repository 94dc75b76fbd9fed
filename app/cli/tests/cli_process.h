// Runs vantrel-cli as a process of its own for the tests: in a given directory, with exactly the
// environment given (none: as `env -i` runs it), its stdout and stderr read to their end, ended
// with SIGKILL if it outlives its time. The program's path comes from VANTREL_CLI (set by ctest).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::testing {

struct CliResult {
    int exitCode = -1;  // -1 when it did not exit by itself (killed or a signal)
    std::string out;
    std::string err;
};

struct CliRun {
    CliRun(std::vector<std::string> arguments, std::string in)
        : args(std::move(arguments)), directory(std::move(in)) {}

    std::vector<std::string> args;  // after the program's name
    std::string directory;          // its working directory
    std::vector<std::string> env;   // NAME=value each; empty: no environment at all
    std::chrono::milliseconds limit{10000};
    // Sent once this long after the start (0: never), e.g. SIGTERM to stop a recording.
    std::chrono::milliseconds signalAfter{0};
    int signal = 0;
    // A file size limit for the process (bytes, 0: none), with SIGXFSZ ignored, so that a write
    // past it fails as on a full disk; lifted this long after the start (0: never).
    std::uint64_t fileSizeLimit = 0;
    std::chrono::milliseconds liftLimitAfter{0};
};

std::string CliPath();
CliResult RunCli(const CliRun& run);

}  // namespace vantrel::testing
