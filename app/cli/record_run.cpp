/*
 * Turns the record settings into clicks on the window's in-memory controls and reads the outcome
 * back from the sessions. The constructor fixes the list of instruments that the other methods
 * walk; start() opens their files, afterTick() closes one at its count, and finished() and state()
 * report on them. No progress is kept here: line counts and open files are asked of the sessions
 * each time.
 */
#include "app/cli/record_run.h"

#include <algorithm>

#include "app/cli/headless_controls.h"
#include "app/cli/polling.h"
#include "program/program.h"

namespace vantrel::cli {

// A limit longer than a day takes several waits, so the caller asks again after each one. With a
// limit of 30 hours (108000000 ms) the first wait is 86400000 ms, the next 21600000 ms, then
// nothing. The cap also keeps the value within an int.
std::optional<int> LimitWaitMs(std::int64_t limitMs, std::int64_t elapsedMs) {
    constexpr std::int64_t kLongestWaitMs = 24LL * 3600 * 1000;
    const std::int64_t left = limitMs - elapsedMs;
    if (left <= 0) {
        return std::nullopt;
    }
    return static_cast<int>(std::min(left, kLongestWaitMs));
}

const char* RecordStateText(RecordState state) {
    switch (state) {
        case RecordState::Recording:
            return "recording";
        case RecordState::Absent:
            return "instrument absent";
        case RecordState::NotAnswering:
            return "not answering";
        case RecordState::WriteFailing:
            return "write failing";
        case RecordState::Stopped:
            return "stopped";
    }
    return "";
}

RecordRun::RecordRun(Program& program, HeadlessControls& controls, const RecordSettings& settings)
    : m_program(program), m_controls(controls), m_settings(settings) {
    if (settings.logger) {
        m_kinds.push_back(InstrumentKind::Logger);
    }
    if (settings.meter) {
        m_kinds.push_back(InstrumentKind::FreqMeter);
    }
}

RecordSession& RecordRun::session(InstrumentKind kind) const {
    return kind == InstrumentKind::Logger ? m_program.loggerSession()
                                          : m_program.freqMeterSession();
}

// The periods are set before any button is clicked, so a recording starts at its chosen pace. The
// first file that fails ends the loop, and the instruments after it are not started.
bool RecordRun::start(std::string& failure) {
    if (m_settings.loggerPeriod) {
        SetPollingPeriod(m_controls, InstrumentKind::Logger, *m_settings.loggerPeriod);
    }
    if (m_settings.meterPeriod) {
        SetPollingPeriod(m_controls, InstrumentKind::FreqMeter, *m_settings.meterPeriod);
    }
    FakeWindow& window = m_controls.memory();
    for (const InstrumentKind kind : m_kinds) {
        FakeButton& button = kind == InstrumentKind::Logger ? window.QXLogger_StartStop
                                                            : window.QXFrequencyMeter_StartStop;
        button.click();
        const RecordSession& s = session(kind);
        if (s.state() != RecordSession::FileState::Open) {
            const FakeLabel& label = kind == InstrumentKind::Logger
                                         ? window.QXLogger_FileName
                                         : window.QXFrequencyMeter_FileName;
            // The hint's last line tells the system's reason, as the window's label does.
            const std::string hint = label.hint();
            // When the hint has no newline, rfind() gives npos, npos + 1 wraps to 0 and the whole
            // hint is taken.
            failure = std::string(CliName(kind)) + ": " + hint.substr(hint.rfind('\n') + 1);
            return false;
        }
    }
    return true;
}

void RecordRun::afterTick(InstrumentKind kind) {
    RecordSession& s = session(kind);
    // The button toggles, so a closed session must not be clicked: that would start another
    // recording.
    if (!m_settings.count || !s.isOpen() || s.linesWritten() < *m_settings.count) {
        return;
    }
    FakeWindow& window = m_controls.memory();
    (kind == InstrumentKind::Logger ? window.QXLogger_StartStop : window.QXFrequencyMeter_StartStop)
        .click();
}

bool RecordRun::finished() const {
    if (!m_settings.count) {
        return false;
    }
    for (const InstrumentKind kind : m_kinds) {
        // Both tests are needed: a session may hold its count and still be open until afterTick()
        // has run.
        if (session(kind).linesWritten() < *m_settings.count || session(kind).isOpen()) {
            return false;
        }
    }
    return true;
}

RecordState RecordRun::state(InstrumentKind kind) const {
    const RecordSession& s = session(kind);
    if (!s.isOpen()) {
        return RecordState::Stopped;
    }
    // Failing writes outrank the instrument's own state, so an absent instrument whose file also
    // fails shows as write failing.
    if (s.writesFailing()) {
        return RecordState::WriteFailing;
    }
    switch (StateOf(m_program, kind)) {
        case InstrumentState::Absent:
            return RecordState::Absent;
        case InstrumentState::NotAnswering:
            return RecordState::NotAnswering;
        case InstrumentState::Answering:
            break;
    }
    // An instrument that counts as answering is still told as not answering while its session is
    // silent.
    return s.silent() ? RecordState::NotAnswering : RecordState::Recording;
}

}  // namespace vantrel::cli
