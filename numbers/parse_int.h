// Reading a whole number typed by the user into an edit box.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

// The signed 32-bit value of `text`, or nothing when it is not a whole number:
//   [blanks] [+|-] decimal-digits
//   [blanks] [+|-] prefix hex-digits      prefix: "$", "x", "X", "0x" or "0X"
// Blanks are spaces and tabs, and only before the number: nothing may follow the digits.
// - A decimal value must lie within -2147483648..2147483647 (leading zeros are fine).
// - A hexadecimal value has 1 to 8 digits (either case) and is taken as a 32-bit two's
//   complement: "$FFFFFFFF" is -1, "$80000000" is -2147483648. A "-" before it negates that
//   value modulo 2^32, so "-$80000000" is -2147483648 as well.
// Nothing parses that is empty or blank, has a sign or a prefix without digits, or has a blank
// between the sign and the digits.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

}  // namespace vantrel
