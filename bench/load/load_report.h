// The parent side of vantrel-load: runs the baseline and the window at the same time as two
// child processes of this same program (each one's CPU time and memory are its own, and both
// see the same noise of a shared machine), reads their figures lines, prints the figures side
// by side and checks the targets.
#pragma once

#include <string>

#include "bench/load/measured_run.h"

namespace vantrel::load {

// The load run: achieved tick rate at least 99 % of the set rate, CPU per tick at most the
// baseline's and peak memory at most 1.3 times the baseline's. With several rounds (each the
// baseline and the window together) the median of each ratio is judged. Prints the ratios as its
// last line. Returns 0 when every target is met, 1 when one is missed, 2 when a run failed.
int LoadRun(const std::string& self, const RunSettings& settings, int rounds, bool keepFiles);

// The hand-off run: each round runs the baseline, the window and the window calling its
// instruments directly (without their workers), the three at the same time. What the workers'
// hand-off adds to the window's CPU ratio against the baseline is the difference of the two
// windows' ratios; its median over the rounds must be at most 0.05. Same exit codes.
int HandoffRun(const std::string& self, const RunSettings& settings, int rounds);

// The publish run: the same with the second window publishing every reading to the broker of
// settings.mqtt (one that the caller runs); what publishing adds to the cpu ratio (its median)
// must be at most 0.1. Same exit codes.
int PublishRun(const std::string& self, const RunSettings& settings, int rounds);

// The soak run of the window alone: after the warm-up, resident memory grows by no more than
// 1 MB, and each record file holds exactly one CR LF line per accepted answer. Same exit codes.
int SoakRun(const std::string& self, const RunSettings& settings, bool keepFiles);

}  // namespace vantrel::load
