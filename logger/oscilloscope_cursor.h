// The cursor readout of the oscilloscope for point X of the sweep:
//
//   "t = 450 мс"     the time from the start of the sweep: each answer adds two points to a
//                    trace, one answer per polling period, so point X is X / 2 periods in
//   "V1 = 3,766 В"   the value of input 1's trace there, three decimals, the user's separator
//   "V2 = —"         "—" where the trace has no point at X
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

std::vector<std::string> OscilloscopeCursorLines(int x, int periodMs, std::optional<double> v1,
                                                 std::optional<double> v2, char separator);

}  // namespace vantrel
