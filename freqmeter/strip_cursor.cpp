/*
 * Builds the three readout lines in a fixed order, time, frequency and state, with a dash for
 * either optional value that is absent.
 */
#include "freqmeter/strip_cursor.h"

#include "numbers/time_offset.h"
#include "texts/ui_text.h"

namespace vantrel {

std::vector<std::string> StripCursorLines(int x, int periodMs, std::optional<double> state,
                                          std::optional<std::int32_t> hertz, char separator) {
    // Widened before multiplying: x = 3000 at a period of 1000000 ms would overflow a 32-bit int.
    const std::int64_t ms = static_cast<std::int64_t>(x) * periodMs;
    return {"t = " + TimeOffsetText(ms, separator),
            "F = " + (hertz ? ShownText("Meter", "%1 Гц").arg(std::to_string(*hertz)).str()
                            : std::string("—")),
            ShownText("Meter", "Состояние = %1")
                .arg(state ? std::string(*state != 0.0 ? "1" : "0") : std::string("—"))
                .str()};
}

}  // namespace vantrel
