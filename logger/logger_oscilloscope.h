// The oscilloscope chart QXLogger_OSC: two traces that sweep left to right over 1000 points and
// one level marker per input across the whole width.
//
//   series 0  Series2  trace of input 2
//   series 1  Series1  trace of input 1
//   series 2  Series3  level marker of input 1
//   series 3  Series4  level marker of input 2
//
// Both traces always gain the same number of points, so the point count of series 0 stands for
// both; the markers are never touched by the traces' operations.
#pragma once

#include "controls/controls.h"
#include "logger/logger_state.h"

namespace vantrel {

inline constexpr int kTraceInput2 = 0;
inline constexpr int kTraceInput1 = 1;
inline constexpr int kMarkerInput1 = 2;
inline constexpr int kMarkerInput2 = 3;
inline constexpr int kSweepPoints = 1000;

// Before the points of an answer: a full screen (series 0 at 1000 points or more) starts over,
// clearing series 0 and then series 1.
void SweepCheck(Chart& osc);
// The two points of input 1 (A, then B) to series 1, then those of input 2 to series 0.
void AppendSamples(Chart& osc, const LoggerState& s);
// The double click: series 0, then series 1 cleared.
void ClearTraces(Chart& osc);
// The marker of input 1 or 2 redrawn as 1000 points of the level, at X = 0..999.
void DrawMarker(Chart& osc, int input, float level);

}  // namespace vantrel
