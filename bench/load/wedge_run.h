// The latency probe of a wedged instrument: the real window (offscreen) on the simulated bench,
// the instruments behind their bounded-wait workers, both polled every 10 ms and both recording;
// after a warm-up second the logger is wedged for six seconds (its transfer blocks, as firmware
// that stops answering does), then runs on for a second. A 5 ms timer on the user-interface
// thread probes it: the longest gap between two of its runs while the logger is wedged is what
// the user feels of the wedge.
//
// Prints the probe's figures; its last line reads "longest gap: N ms". Exit 0 when the longest
// gap stays under kWedgeGapLimitMs, 1 above it, 2 when the run could not be set up.
#pragma once

#include <string>

namespace vantrel::load {

inline constexpr int kWedgeGapLimitMs = 100;

// Needs a VantrelApplication. A non-empty `picture` names a PNG file that receives a picture of
// the window halfway through the wedge. A non-empty `mqtt` is a broker URL the window publishes
// every reading to meanwhile.
int RunWedge(const std::string& picture = {}, const std::string& mqtt = {});

}  // namespace vantrel::load
