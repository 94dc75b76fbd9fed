// The whole-number parser as it was before it moved onto std::from_chars, its own digit loops,
// kept as the baseline of the parser benchmark; a unit of its own, so that both are called
// across units alike.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel::bench {

std::optional<std::int32_t> DigitLoopsParseWholeNumber(std::string_view text);

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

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

std::optional<std::uint32_t> parseHex(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0) {
            return std::nullopt;
        }
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return value;
}

// The magnitude of a decimal number, limited so that it fits once the sign is applied.
std::optional<std::uint32_t> parseDecimal(std::string_view digits, bool negative) {
    if (digits.empty()) {
        return std::nullopt;
    }
    const std::uint32_t limit = negative ? 2147483648u : 2147483647u;
    std::uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto d = static_cast<std::uint32_t>(c - '0');
        if (value > (limit - d) / 10) {
            return std::nullopt;
        }
        value = value * 10 + d;
    }
    return value;
}

}  // namespace

std::optional<std::int32_t> DigitLoopsParseWholeNumber(std::string_view text) {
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

}  // namespace vantrel::bench
