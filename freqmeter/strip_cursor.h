// The cursor readout of the meter's strip chart for point X (one point per accepted answer, one
// answer per polling period):
//
//   "t = 450 мс"       the time from the start of the strip: X periods
//   "F = 1000 Гц"      the measured frequency of that answer, in whole hertz
//   "Состояние = 1"    its state bit
//
// "—" stands for the frequency and the state where the strip has no point at X.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

std::vector<std::string> StripCursorLines(int x, int periodMs, std::optional<double> state,
                                          std::optional<std::int32_t> hertz, char separator);

}  // namespace vantrel
