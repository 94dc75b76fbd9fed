// SIGINT and SIGTERM as an event of the event loop: while a StopSignals lives, either signal
// runs its handler from the loop (through a pipe the signal handler writes one byte to), never
// inside a tick, so a record line being written is finished first. The signals' earlier
// dispositions come back when it goes. One at a time per process; made on the loop's thread.
#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace vantrel::cli {

class StopSignals {
  public:
    explicit StopSignals(std::function<void(int signal)> handler);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    void readPipe();

    std::function<void(int)> m_handler;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

}  // namespace vantrel::cli
