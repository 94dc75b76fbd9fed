// The text of a time offset in whole milliseconds: below one second in milliseconds ("450 мс"),
// from one second on in seconds with three decimals and the user's decimal separator
// ("1,250 с"). A negative offset is written like a positive one with a leading "-".
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

std::string TimeOffsetText(std::int64_t milliseconds, char separator);

}  // namespace vantrel
