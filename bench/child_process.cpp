/*
 * StartChild spawns a program with its standard output on a pipe and returns the process id and
 * the pipe's read end. FinishChild drains that pipe, closes it and reaps the process, so each
 * Child is passed to it exactly once.
 */
#include "bench/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

extern char** environ;

namespace vantrel::bench {

std::optional<Child> StartChild(const std::string& path, const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) {
        return std::nullopt;
    }
    // argv points into these strings, so the vector must stay unchanged until the spawn.
    std::vector<std::string> all{path};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate comes first, because the child then closes both original descriptors.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        std::fprintf(stderr, "cannot run %s\n", path.c_str());
        return std::nullopt;
    }
    return Child{pid, out[0], args.empty() ? path : path + " " + args[0]};
}

std::optional<std::string> FinishChild(const Child& child) {
    std::string output;
    char buffer[4096];
    // Reading precedes waitpid, since a child that fills the pipe blocks until it is drained. The
    // end comes only because StartChild closed the parent's write end.
    for (ssize_t n; (n = ::read(child.out, buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(child.out);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The message prints the raw wait status: exit code 1 shows as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the run of %s failed (status %d)\n", child.name.c_str(), status);
        return std::nullopt;
    }
    return output;
}

std::string SelfPath() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return {};
    }
    // readlink writes no terminator, so n gives the length.
    return {path, static_cast<std::size_t>(n)};
}

}  // namespace vantrel::bench
