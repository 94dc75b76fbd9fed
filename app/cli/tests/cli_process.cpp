/*
 * Starts the program with fork and execve, then collects both output streams in a single poll loop
 * that also acts on the timers of CliRun. Reading both pipes together matters: a child blocked on
 * a full stderr pipe would never finish its stdout. The child is reaped only after both streams
 * have ended.
 */
#include "app/cli/tests/cli_process.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace vantrel::testing {

std::string CliPath() {
    const char* path = std::getenv("VANTREL_CLI");
    if (path == nullptr) {
        throw std::runtime_error("VANTREL_CLI is not set");
    }
    return path;
}

CliResult RunCli(const CliRun& run) {
    const std::string path = CliPath();
    std::vector<std::string> argStore{path};
    argStore.insert(argStore.end(), run.args.begin(), run.args.end());
    // The pointers refer into argStore and envStore, which must not change until execve. Both
    // arrays end with a null pointer, as execve requires.
    std::vector<char*> argv;
    argv.reserve(argStore.size() + 1);
    for (std::string& a : argStore) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStore = run.env;
    std::vector<char*> envp;
    envp.reserve(envStore.size() + 1);
    for (std::string& e : envStore) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        throw std::runtime_error("pipe");
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(err[0]);
        ::close(out[1]);
        ::close(err[1]);
        // Exit code 126 means the directory could not be entered, 127 that execve failed. A
        // relative program path is looked up from the new directory.
        if (::chdir(run.directory.c_str()) != 0) {
            ::_exit(126);
        }
        if (run.fileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // Only the soft limit is lowered. The hard one stays unlimited, so the parent can
            // raise the soft one again later without privileges.
            const rlimit limit{run.fileSizeLimit, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(path.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);

    CliResult result;
    const auto start = std::chrono::steady_clock::now();
    bool signalled = false, killed = false, lifted = false;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (!signalled && run.signal != 0 && run.signalAfter.count() > 0 &&
            now - start >= run.signalAfter) {
            ::kill(pid, run.signal);
            signalled = true;
        }
        if (!lifted && run.liftLimitAfter.count() > 0 && now - start >= run.liftLimitAfter) {
            const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
            ::prlimit(pid, RLIMIT_FSIZE, &none, nullptr);
            lifted = true;
        }
        if (!killed && now - start >= run.limit) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        // The 20 ms timeout brings the loop back to the timers even when the child is silent, so a
        // signal due at 1500 ms goes out at about 1520 ms at the latest.
        if (::poll(fds, 2, 20) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // A pipe closed with nothing left in it may report POLLHUP alone; the read then
            // returns 0 and closes it here.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll() skips negative descriptors, so the other stream is still read.
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // After a SIGKILL sent here the code stays -1, even if the child had just exited by itself.
    if (WIFEXITED(status) && !killed) {
        result.exitCode = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace vantrel::testing
