// An emulator as a child process of the guest test: commands go to its standard input, its event
// lines (uhid_emulator.cpp, usbip_emulator.cpp) are collected from its standard output. Lines are
// read both from the event loop (so the pipe never fills while the window polls) and on demand.
//
// A server (vantrel-usbip-bench) takes no commands and logs on standard error: its log lines are
// collected the same way, and it is ended by SIGTERM.
#pragma once

#include <QObject>

#include <string>
#include <vector>

class QSocketNotifier;

namespace vantrel::vmtest {

class EmulatorProcess : public QObject {
    Q_OBJECT
  public:
    enum class Kind { Emulator, Server };

    // `argv`: the program's path, then its arguments.
    explicit EmulatorProcess(const std::vector<std::string>& argv, Kind kind = Kind::Emulator);
    ~EmulatorProcess() override;

    // Sends `signal` to the process.
    void signal(int signal);
    // Waits at most `timeoutMs` for the process to end; true when it has (it is then reaped).
    bool waitExit(int timeoutMs);

    // Sends one command; returns the index its answer lines will start at in lines().
    std::size_t command(const std::string& line);
    // Reads what has arrived without waiting.
    void readAvailable();
    // Waits (without running the event loop) until `line` has been read at index `from` or
    // later, at most `timeoutMs`.
    bool waitForLine(const std::string& line, std::size_t from, int timeoutMs);

    const std::vector<std::string>& lines() const { return m_lines; }
    // The bytes of every "NAME WHAT HEX" line so far from index `from` on, in order.
    std::vector<std::vector<std::uint8_t>> exchanges(const std::string& name,
                                                     const std::string& what,
                                                     std::size_t from = 0) const;
    // Lines starting with "error:".
    std::vector<std::string> errors() const;

  private:
    Kind m_kind;
    int m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::string m_partial;
    std::vector<std::string> m_lines;
};

}  // namespace vantrel::vmtest
