#include "numbers/parse_int.h"

#include <charconv>
#include <system_error>

namespace vantrel {

namespace {

// Length of the hexadecimal prefix at the start of `s` (0 when there is none).
std::size_t hexPrefix(std::string_view s) {
    if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X')) {
        return 1;
    }
    if (s.starts_with("0x") || s.starts_with("0X")) {
        return 2;
    }
    return 0;
}

// All of `digits` as an unsigned number in `base`; from_chars takes no sign, blank or prefix, so
// the text must be digits only, and a value beyond 32 bits is out of range.
std::optional<std::uint32_t> parseDigits(std::string_view digits, int base) {
    std::uint32_t value = 0;
    const char* const end = digits.data() + digits.size();
    const std::from_chars_result r = std::from_chars(digits.data(), end, value, base);
    if (r.ec != std::errc{} || r.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint32_t> parseHex(std::string_view digits) {
    if (digits.size() > 8) {
        return std::nullopt;
    }
    return parseDigits(digits, 16);
}

// The magnitude of a decimal number, limited so that it fits once the sign is applied.
std::optional<std::uint32_t> parseDecimal(std::string_view digits, bool negative) {
    const std::optional<std::uint32_t> value = parseDigits(digits, 10);
    if (!value || *value > (negative ? 2147483648u : 2147483647u)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    text.remove_prefix(i);
    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::optional<std::uint32_t> magnitude;
    if (const std::size_t prefix = hexPrefix(text); prefix > 0) {
        magnitude = parseHex(text.substr(prefix));
    } else {
        magnitude = parseDecimal(text, negative);
    }
    if (!magnitude) {
        return std::nullopt;
    }
    // Two's complement: the negation and the reinterpretation are taken modulo 2^32.
    const std::uint32_t bits = negative ? 0u - *magnitude : *magnitude;
    return static_cast<std::int32_t>(bits);
}

}  // namespace vantrel
