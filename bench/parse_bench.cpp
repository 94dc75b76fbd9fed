// The number parsers on the texts users type, each beside a baseline measured in the same run:
// - ParseWholeNumber (its sign, prefix and range rules over std::from_chars) beside
//   std::from_chars alone on the bare digits of the same texts, in their base: the floor of any
//   parser on from_chars (the hand-written digit loops it once replaced are gone with it);
// - ParseFloat (separator and grammar rules over std::from_chars) beside std::from_chars alone
//   on the same texts written with a point, the floor of any parser on from_chars.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/parse_float.h"
#include "numbers/parse_int.h"

namespace vantrel {
namespace {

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

// The same texts as from_chars alone would see them: without spaces, sign and prefix, each with
// its base.
struct BareDigits {
    std::string digits;
    int base;
};
const std::vector<BareDigits> kBareWholeTexts{
    {"1000", 10},     {"10700000", 10}, {"0", 10},           {"FF", 16},
    {"1F", 16},       {"19000", 10},    {"2147483647", 10},  {"455000", 10},
    {"80000000", 16}, {"12a", 10},      {"99999999999", 10}, {"FFFFFFFF", 16}};

void BM_WholeNumber_BareFromCharsBaseline(benchmark::State& state) {
    for (auto _ : state) {
        for (const BareDigits& t : kBareWholeTexts) {
            std::uint32_t value = 0;
            std::from_chars(t.digits.data(), t.digits.data() + t.digits.size(), value, t.base);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBareWholeTexts.size()));
}
BENCHMARK(BM_WholeNumber_BareFromCharsBaseline);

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
