/*
 * Runs a child process over two pipes, writing commands as lines and collecting its output as
 * lines. Reading goes through readAvailable(), which the Qt notifier calls from the event loop and
 * the other methods call directly, so both ways fill the same m_lines. That list only grows, which
 * lets an index returned by command() mark where the answers begin. m_pid turns to -1 once
 * waitExit() has reaped the child, and this keeps later signals and waits away from a process ID
 * that may belong to another process.
 */
#include "vmtest/emulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace vantrel::vmtest {

EmulatorProcess::EmulatorProcess(const std::vector<std::string>& argv, Kind kind) : m_kind(kind) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // execv needs the null at the end. The pointers borrow the strings of `argv`, which the child
    // has in its own copy of memory after the fork.
    args.push_back(nullptr);
    int toChild[2];
    int fromChild[2];
    // Close-on-exec drops the original descriptors in the child at exec, while the dup2 copies on
    // 0, 1 and 2 stay open. It also keeps these pipe ends out of programs started later.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    m_pid = fork();
    if (m_pid < 0) {
        throw std::runtime_error("fork");
    }
    if (m_pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        if (kind == Kind::Server) {
            dup2(fromChild[1], 2);
        }
        execv(args[0], args.data());
        std::perror("exec emulator");
        // Reached only when execv failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    close(toChild[0]);
    // While the parent held this write end, reading m_out would never report the end of the
    // output.
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
    // readAvailable() reads until nothing is left, so on a blocking pipe its last read would hang.
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_out, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readAvailable(); });
}

EmulatorProcess::~EmulatorProcess() {
    if (m_pid > 0) {
        if (m_kind == Kind::Server) {
            kill(m_pid, SIGTERM);
        } else {
            command("quit");
        }
    }
    // Closing the input gives the child an end of file as well. This comes before the blocking
    // waitpid, and m_out is closed after it so that the child can still write while it ends.
    close(m_in);
    if (m_pid > 0) {
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    close(m_out);
}

void EmulatorProcess::signal(int signal) {
    if (m_pid > 0) {
        kill(m_pid, signal);
    }
}

bool EmulatorProcess::waitExit(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_pid > 0) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            // Output written just before the exit is still in the pipe; this collects it before
            // the caller looks at lines().
            readAvailable();
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        poll(nullptr, 0, 10);
    }
    return true;
}

std::size_t EmulatorProcess::command(const std::string& line) {
    // Takes in earlier output first, so that lines already waiting in the pipe get an index below
    // the one returned.
    readAvailable();
    const std::size_t next = m_lines.size();
    const std::string text = line + "\n";
    if (write(m_in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::fprintf(stderr, "guest: writing to the emulator failed\n");
    }
    return next;
}

void EmulatorProcess::readAvailable() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n == 0 && m_notifier != nullptr) {
            m_notifier->setEnabled(false);  // the process has gone: its pipe stays at its end
        }
        // Besides the end of the output this covers -1, the usual result once the non-blocking
        // pipe is empty.
        if (n <= 0) {
            return;
        }
        // A read may end in the middle of a line: "ab" followed by "c\n" becomes one line "abc",
        // and an unfinished rest waits here for the next read.
        m_partial.append(buffer, static_cast<std::size_t>(n));
        std::size_t end = 0;
        while ((end = m_partial.find('\n')) != std::string::npos) {
            m_lines.push_back(m_partial.substr(0, end));
            m_partial.erase(0, end + 1);
        }
    }
}

bool EmulatorProcess::waitForLine(const std::string& line, std::size_t from, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Kept across the rounds, so that each line is compared once.
    std::size_t checked = from;
    for (;;) {
        readAvailable();
        for (; checked < m_lines.size(); ++checked) {
            if (m_lines[checked] == line) {
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{m_out, POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

std::vector<std::vector<std::uint8_t>> EmulatorProcess::exchanges(const std::string& name,
                                                                  const std::string& what,
                                                                  std::size_t from) const {
    const std::string prefix = name + " " + what + " ";
    std::vector<std::vector<std::uint8_t>> result;
    for (std::size_t n = from; n < m_lines.size(); ++n) {
        const std::string& line = m_lines[n];
        if (line.rfind(prefix, 0) != 0) {
            continue;
        }
        const std::string hex = line.substr(prefix.size());
        std::vector<std::uint8_t> bytes;
        // Takes two digits per byte, so "01ff" gives 0x01 and 0xff; a single digit left at the end
        // is ignored. std::stoi throws if a pair does not start as a number.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        result.push_back(bytes);
    }
    return result;
}

std::vector<std::string> EmulatorProcess::errors() const {
    std::vector<std::string> result;
    std::copy_if(m_lines.begin(), m_lines.end(), std::back_inserter(result),
                 [](const std::string& l) { return l.rfind("error:", 0) == 0; });
    return result;
}

}  // namespace vantrel::vmtest
