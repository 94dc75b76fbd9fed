#include "numbers/time_offset.h"
#include "texts/ui_text.h"

namespace vantrel {

std::string TimeOffsetText(std::int64_t milliseconds, char separator) {
    const bool negative = milliseconds < 0;
    // Magnitude in unsigned arithmetic, so that the lowest value has one too.
    const std::uint64_t ms = negative ? 0 - static_cast<std::uint64_t>(milliseconds)
                                      : static_cast<std::uint64_t>(milliseconds);
    std::string text = negative ? "-" : "";
    if (ms < 1000) {
        return text + ShownText("Numbers", "%1 мс").arg(std::to_string(ms)).str();
    }
    const std::string fraction = std::to_string(1000 + ms % 1000).substr(1);  // three digits
    return text +
           ShownText("Numbers", "%1 с").arg(std::to_string(ms / 1000) + separator + fraction).str();
}

}  // namespace vantrel
