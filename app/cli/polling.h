// What the subcommands that poll share: the instruments they name, the polling period given on
// the command line (checked against the range of the window's period box, then set through that
// box, as a user would), and how an instrument stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/cli/command_line.h"
#include "link/command_frame.h"

namespace vantrel {
class Program;
class HeadlessControls;
}  // namespace vantrel

namespace vantrel::cli {

// "logger" or "meter".
std::string_view CliName(InstrumentKind kind);

// The period text given to --period for the kind's period box: a whole number of milliseconds
// within the box's range; else UsageError.
int PollingPeriod(InstrumentKind kind, const std::string& text);
// Sets the kind's period box, which sets its polling timer.
void SetPollingPeriod(HeadlessControls& controls, InstrumentKind kind, int ms);

enum class InstrumentState { Absent, NotAnswering, Answering };
InstrumentState StateOf(Program& program, InstrumentKind kind);
std::string_view StateText(InstrumentState state);  // "instrument absent", ...

}  // namespace vantrel::cli
