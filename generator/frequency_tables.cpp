/*
 * Expands short lists of prescaler groups into the two channels' tables and goes back from an
 * entry to its frequency. KeptFrequencyTables fills both tables on the first request for a
 * separator and hands out the same object afterwards. The texts are for display: lookups recompute
 * the frequency from an entry's code and divider, with the formula the text was made from. Typed
 * text goes through ParseTypedFrequency first, and NearestEntry then turns the number into a table
 * index.
 */
#include "generator/frequency_tables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <span>

#include "numbers/format_scientific.h"
#include "numbers/parse_float.h"

namespace vantrel {

namespace {

// One group of a table: a prescaler, its code, and the first divider (the last is always 255).
struct PrescalerGroup {
    int prescaler;
    std::uint8_t code;
    int firstDivider;
};

// The first dividers avoid repeats: 8 x (31 + 1) = 256 equals the last product of the first group,
// 1 x (255 + 1), so the second group starts at 32, where the product is 264.
constexpr std::array kOut1Groups{PrescalerGroup{1, 1, 0}, PrescalerGroup{8, 2, 32},
                                 PrescalerGroup{64, 3, 32}, PrescalerGroup{256, 4, 64},
                                 PrescalerGroup{1024, 5, 64}};
// The second group starts at 0 here, so entries 255 and 256 both have the product 256 and the same
// frequency.
constexpr std::array kOut2Groups{PrescalerGroup{1, 1, 0}, PrescalerGroup{256, 9, 0},
                                 PrescalerGroup{16384, 15, 4}};

template <std::size_t N>
constexpr std::size_t entryCount(const std::array<PrescalerGroup, N>& groups) {
    std::size_t n = 0;
    for (const PrescalerGroup& g : groups) {
        n += static_cast<std::size_t>(256 - g.firstDivider);
    }
    return n;
}
// build() indexes the table without a bounds check, so a changed group list must keep these counts
// in step.
static_assert(entryCount(kOut1Groups) == kOut1UsedEntries);
static_assert(entryCount(kOut2Groups) == kOut2UsedEntries);

template <std::size_t N>
void build(FrequencyTable& table, const std::array<PrescalerGroup, N>& groups, char separator) {
    std::size_t i = 0;
    for (const PrescalerGroup& g : groups) {
        for (int d = g.firstDivider; d <= 255; ++d) {
            FrequencyEntry& e = table[i++];
            e.Text = FrequencyText(EntryFrequency(g.prescaler, d), separator);
            e.PrescalerCode = g.code;
            e.Divider = static_cast<std::uint8_t>(d);
        }
    }
}

// The prescaler behind a code, from either table's groups; 0 for a code no group has.
int prescalerOf(std::uint8_t code) {
    // Both lists can be searched as one because code 1, the only code they share, means prescaler
    // 1 in each.
    for (const auto& groups : {std::span<const PrescalerGroup>(kOut1Groups),
                               std::span<const PrescalerGroup>(kOut2Groups)}) {
        for (const PrescalerGroup& g : groups) {
            if (g.code == code) {
                return g.prescaler;
            }
        }
    }
    return 0;
}

}  // namespace

float EntryFrequency(int prescaler, int divider) {
    return static_cast<float>(kGeneratorBaseFrequencyHz /
                              (2.0 * prescaler * static_cast<double>(divider + 1)));
}

std::string FrequencyText(float hz, char separator) {
    return FormatScientific(static_cast<double>(hz), 3, separator);
}

void BuildFrequencyTables(FrequencyTables& tables, char separator) {
    build(tables.Generator_Out1Table, kOut1Groups, separator);
    build(tables.Generator_Out2Table, kOut2Groups, separator);
}

const FrequencyTables& KeptFrequencyTables(char separator) {
    static std::mutex mutex;
    static std::map<char, std::unique_ptr<const FrequencyTables>> kept;
    // Held through the build, so a request for a different separator waits as well.
    std::lock_guard lock(mutex);
    std::unique_ptr<const FrequencyTables>& tables = kept[separator];
    if (!tables) {
        // Built apart and moved in when finished: if building throws, the slot stays null and the
        // next call tries again.
        auto built = std::make_unique<FrequencyTables>();
        BuildFrequencyTables(*built, separator);
        tables = std::move(built);
    }
    return *tables;
}

std::vector<std::string> ListTexts(const FrequencyTable& table, std::size_t used) {
    std::vector<std::string> texts;
    texts.reserve(used);
    for (std::size_t i = 0; i < used && i < table.size(); ++i) {
        texts.push_back(table[i].Text);
    }
    return texts;
}

std::optional<float> ParseTypedFrequency(std::string_view text, char separator) {
    const std::optional<float> hz = ParseFloat(text, separator);
    // The negated comparison also rejects NaN, which a test for <= 0 would let through.
    if (!hz || !(*hz > 0.0f)) {
        return std::nullopt;
    }
    return hz;
}

double FrequencyOfEntry(const FrequencyEntry& entry) {
    const int prescaler = prescalerOf(entry.PrescalerCode);
    return prescaler == 0 ? 0.0 : EntryFrequency(prescaler, entry.Divider);
}

std::optional<std::size_t> NearestEntry(const FrequencyTable& table, std::size_t used, float hz) {
    const std::size_t count = std::min(used, table.size());
    if (count == 0) {
        return std::nullopt;
    }
    // Clamped to the used entries' range first: far outside it (1E+23, say) a double distance
    // rounds to the same value for every entry, and the tie would go to the lowest frequency.
    // Inside it, the distances are exact to far below the spacing of the entries.
    double lowest = FrequencyOfEntry(table[0]);
    double highest = lowest;
    for (std::size_t i = 1; i < count; ++i) {
        const double f = FrequencyOfEntry(table[i]);
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
    }
    const double target = std::clamp(static_cast<double>(hz), lowest, highest);
    std::optional<std::size_t> best;
    double bestDistance = 0.0;
    double bestFrequency = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double f = FrequencyOfEntry(table[i]);
        const double distance = std::fabs(f - target);
        // 6 187 500 Hz lies 2 062 500 from both entry 0 (8 250 000) and entry 1 (4 125 000) of
        // channel 1, so entry 1 wins. Between entries of equal frequency the strict comparison
        // keeps the earlier index, 255 rather than 256 on channel 2.
        if (!best || distance < bestDistance || (distance == bestDistance && f < bestFrequency)) {
            best = i;
            bestDistance = distance;
            bestFrequency = f;
        }
    }
    return best;
}

}  // namespace vantrel
