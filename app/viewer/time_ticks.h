// The ticks of the viewer's axes: a time axis in local date and time (the record files' own
// stamps, local calendar milliseconds) and value axes in round steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::viewer {

struct TimeTick {
    std::int64_t stamp;  // local calendar ms
    std::string time;    // "09:07", "09:07:03" or "09:07:03,045" by the step
    std::string date;    // "05.03.2013" on the first tick and where the day changes, else ""
};

// Ticks at a round step (1 ms up to 7 days) over [from, to], at least `minSpacingMs` apart.
std::vector<TimeTick> TimeTicks(std::int64_t from, std::int64_t to, double minSpacingMs,
                                char separator);

// "05.03.2013 09:07:03,045": the full stamp the cursor readout shows.
std::string StampText(std::int64_t stamp, char separator);

// Round values (1, 2 or 5 times a power of ten) over [min, max], at least `minStep` apart.
std::vector<double> ValueTicks(double min, double max, double minStep);
// The text of a tick value with as many decimals as the step needs.
std::string ValueText(double value, double step, char separator);

}  // namespace vantrel::viewer
