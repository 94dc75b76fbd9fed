// The number parsers on the texts users type, each beside a baseline measured in the same run:
// - ParseWholeNumber (its sign, prefix and range rules over std::from_chars), a copy of it
//   compiled here, and the digit loops it replaced compiled here as well: the two copies compare
//   from_chars with the loops alike (the library's function is called across its unit);
// - ParseFloat (separator and grammar rules over std::from_chars) beside std::from_chars alone
//   on the same texts written with a point, the floor of any parser on from_chars.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "numbers/parse_float.h"
#include "numbers/parse_int.h"

namespace vantrel {
namespace {

// The whole-number parser's digit loops as they were before it moved onto from_chars.
namespace digit_loops {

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

}  // namespace digit_loops

// The whole-number parser as it is now (numbers/parse_int.cpp), compiled here beside the loops.
namespace from_chars_here {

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

std::optional<std::int32_t> FromCharsParseWholeNumber(std::string_view text) {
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

}  // namespace from_chars_here

// What users type into the whole-number edits: frequencies, addresses, data bytes.
const std::vector<std::string> kWholeTexts{"1000",       "10700000", "0",           "$FF",
                                           "0x1F",       "-19000",   "2147483647",  " 455000",
                                           "-$80000000", "12a",      "99999999999", "$FFFFFFFF"};

// What users type into the decimal edits, with the comma of their locale.
const std::vector<std::string> kFloatTexts{"5,0",   "2,5",    "3,76575", "-1,25e1",
                                           "0,001", "7,5315", "12",      "1,5E+3"};

template <class Parse>
void parseAll(benchmark::State& state, const std::vector<std::string>& texts, Parse parse) {
    for (auto _ : state) {
        for (const std::string& t : texts) {
            benchmark::DoNotOptimize(parse(t));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void BM_WholeNumber_Library(benchmark::State& state) {
    parseAll(state, kWholeTexts, [](const std::string& t) { return ParseWholeNumber(t); });
}
BENCHMARK(BM_WholeNumber_Library);

void BM_WholeNumber_DigitLoopsHereBaseline(benchmark::State& state) {
    parseAll(state, kWholeTexts,
             [](const std::string& t) { return digit_loops::DigitLoopsParseWholeNumber(t); });
}
BENCHMARK(BM_WholeNumber_DigitLoopsHereBaseline);

void BM_WholeNumber_FromCharsHere(benchmark::State& state) {
    parseAll(state, kWholeTexts,
             [](const std::string& t) { return from_chars_here::FromCharsParseWholeNumber(t); });
}
BENCHMARK(BM_WholeNumber_FromCharsHere);

void BM_Float_Parse(benchmark::State& state) {
    parseAll(state, kFloatTexts, [](const std::string& t) { return ParseFloat(t, ','); });
}
BENCHMARK(BM_Float_Parse);

void BM_Float_BareFromCharsBaseline(benchmark::State& state) {
    std::vector<std::string> pointed = kFloatTexts;
    for (std::string& t : pointed) {
        for (char& c : t) {
            c = c == ',' ? '.' : c;
        }
    }
    parseAll(state, pointed, [](const std::string& t) {
        float value = 0.0f;
        std::from_chars(t.data(), t.data() + t.size(), value);
        return value;
    });
}
BENCHMARK(BM_Float_BareFromCharsBaseline);

}  // namespace
}  // namespace vantrel

BENCHMARK_MAIN();
