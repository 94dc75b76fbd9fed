// The number parsers on the texts users type, each beside a baseline measured in the same run:
// - ParseWholeNumber (its own digit loops) beside the same rules over std::from_chars;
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

// The whole-number parser with the same sign, prefix and range rules over std::from_chars:
// the candidate that did not replace the digit loops, for being slower.
namespace from_chars_candidate {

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

}  // namespace from_chars_candidate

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

void BM_WholeNumber_DigitLoops(benchmark::State& state) {
    parseAll(state, kWholeTexts, [](const std::string& t) { return ParseWholeNumber(t); });
}
BENCHMARK(BM_WholeNumber_DigitLoops);

void BM_WholeNumber_FromCharsCandidate(benchmark::State& state) {
    parseAll(state, kWholeTexts, [](const std::string& t) {
        return from_chars_candidate::FromCharsParseWholeNumber(t);
    });
}
BENCHMARK(BM_WholeNumber_FromCharsCandidate);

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
