// Runs a program as a child process whose standard output comes through a pipe, for the bench
// proofs that measure each run in a process of its own (vantrel-load, vantrel-startup). The
// child's standard error passes through.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel::bench {

struct Child {
    pid_t pid = -1;
    int out = -1;      // the read end of its standard output
    std::string name;  // for messages: the program and its first argument
};

// Starts path with the arguments; nothing (and a message on standard error) when it cannot be
// started.
std::optional<Child> StartChild(const std::string& path, const std::vector<std::string>& args);

// Reads the child's output to its end and waits for it. Nothing (and a message) when it did not
// exit with 0.
std::optional<std::string> FinishChild(const Child& child);

// The path of the running program, empty when it cannot be read.
std::string SelfPath();

}  // namespace vantrel::bench
