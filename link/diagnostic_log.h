// Where the link tells a developer what it refused or what failed: one line of text per event
// (a device that is not an instrument, a channel that would not open, a transfer that failed or
// threw, an instrument gone). The programs route it to a logging category that is quiet unless
// switched on; an empty log tells nothing. Called on the thread that runs the link's caller.
#pragma once

#include <functional>
#include <string>

#include "link/command_frame.h"

namespace vantrel {

using DiagnosticLog = std::function<void(const std::string& line)>;

// "logger", "generator", "frequency meter".
const char* KindName(InstrumentKind kind);

}  // namespace vantrel
