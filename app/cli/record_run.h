// The recording of vantrel-cli record, on the program's own controls as a user of the window
// would make it: the polling periods set in their boxes, then each chosen instrument's
// Start/Stop button clicked. With a count, an instrument's session is stopped (its button
// clicked again) once it holds that many lines; the others go on until they do too. The files,
// their names and their lines are the window's own.
//
// How each instrument stands, for the status: "recording", "instrument absent", "not
// answering", "write failing" (the state the window's record label shows in its colour), or
// "stopped" once its count is reached.
//
// Used on the user-interface thread; afterTick() is called after each polling tick of an
// instrument (the program's handler has run).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/command_frame.h"

namespace vantrel {
class Program;
class HeadlessControls;
class RecordSession;
}  // namespace vantrel

namespace vantrel::cli {

struct RecordSettings {
    bool logger = true;
    bool meter = true;
    std::optional<int> loggerPeriod;  // milliseconds; nothing: the window's default
    std::optional<int> meterPeriod;
    std::optional<std::uint64_t> count;  // lines per instrument; nothing: no limit
};

// How long the time limit's timer waits next, in milliseconds: what is left of `limitMs` after
// `elapsedMs`, at most a day (a Qt timer takes an int of milliseconds: 24.8 days at most, and a
// limit of up to a hundred years is taken); nothing once the limit is reached.
std::optional<int> LimitWaitMs(std::int64_t limitMs, std::int64_t elapsedMs);

enum class RecordState { Recording, Absent, NotAnswering, WriteFailing, Stopped };
const char* RecordStateText(RecordState state);

class RecordRun {
  public:
    RecordRun(Program& program, HeadlessControls& controls, const RecordSettings& settings);

    // Sets the periods and starts the chosen sessions. False when a file could not be created
    // (`failure` then says which and why); the sessions started are left open.
    bool start(std::string& failure);
    // Stops a session that holds its count.
    void afterTick(InstrumentKind kind);
    // Every chosen session holds its count (never without a count).
    bool finished() const;

    // The chosen instruments, in order (logger first).
    const std::vector<InstrumentKind>& kinds() const { return m_kinds; }
    RecordState state(InstrumentKind kind) const;
    RecordSession& session(InstrumentKind kind) const;

  private:
    Program& m_program;
    HeadlessControls& m_controls;
    RecordSettings m_settings;
    std::vector<InstrumentKind> m_kinds;
};

}  // namespace vantrel::cli
