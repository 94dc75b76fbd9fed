/*
 * Carries a signal out of its handler into the event loop: OnSignal() writes the signal number to
 * a pipe, the notifier wakes the loop, and readPipe() calls the handler. g_writeEnd is set before
 * the signal actions are installed and cleared after the old ones are back.
 */
#include "app/cli/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <stdexcept>

namespace vantrel::cli {

namespace {

volatile std::sig_atomic_t g_writeEnd =
    -1;  // the pipe of the living StopSignals; written by the signal handler only

void OnSignal(int signal) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    if (g_writeEnd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(g_writeEnd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int signal)> handler) : m_handler(std::move(handler)) {
    // Non-blocking at both ends: a full pipe cannot hang the signal handler, and readPipe() stops
    // when the pipe is empty.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot make the pipe for the stop signals");
    }
    g_writeEnd = m_pipe[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readPipe(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_oldInt);
    ::sigaction(SIGTERM, &action, &m_oldTerm);
}

StopSignals::~StopSignals() {
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    g_writeEnd = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void StopSignals::readPipe() {
    unsigned char byte = 0;
    int last = 0;
    while (::read(m_pipe[0], &byte, 1) == 1) {
        // Signals that piled up give one call, with the last number.
        last = byte;
    }
    if (last != 0 && m_handler) {
        m_handler(last);
    }
}

}  // namespace vantrel::cli
