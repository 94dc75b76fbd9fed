// Reading a decimal number typed by the user, with the decimal separator of the user's locale.
#pragma once

#include <optional>
#include <string_view>

namespace vantrel {

// The single-precision value of `text`, or nothing when it is not a number:
//   [blanks] [+|-] digits [sep [digits]] [(e|E) [+|-] digits] [blanks]
//   [blanks] [+|-] sep digits [(e|E) [+|-] digits] [blanks]
// where sep is `separator` and only it (with ',' a point makes the text invalid, and the other
// way round) and blanks are spaces or tabs around the number. Nothing parses that is empty or
// blank, has letters or other characters anywhere else, names "nan" or "inf", or whose
// magnitude exceeds 3.4e38. A value too small for a float becomes 0 with its sign.
std::optional<float> ParseFloat(std::string_view text, char separator);

}  // namespace vantrel
