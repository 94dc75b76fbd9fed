// The generator's two frequency tables: every frequency channels 1 and 2 can make, with the
// prescaler code and the divider that select it. Item i of a channel's drop-down list shows
// entry i of that channel's table, so the list's selected index is the table index.
//
// An entry's frequency is 16 500 000 / (2 x N x (Divider + 1)) Hz, N being the prescaler. The
// groups of a table are ordered so that the list runs downward; each group after the first
// starts at the first divider whose frequency falls below the end of the group before.
//   channel 1: N = 1 (code 1, dividers 0..255), 8 (code 2, 32..255), 64 (code 3, 32..255),
//              256 (code 4, 64..255), 1024 (code 5, 64..255): 1088 entries
//   channel 2: N = 1 (code 1, 0..255), 256 (code 9, 0..255), 16384 (code 15, 4..255): 764 of
//              the 1088 entries; the rest keep an empty text and zero codes and are never used
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct FrequencyEntry {
    std::string Text;  // the frequency in hertz as the list shows it, e.g. "8,25E+6"
    std::uint8_t PrescalerCode = 0;
    std::uint8_t Divider = 0;  // the channel divides by Divider + 1
};

inline constexpr std::size_t kFrequencyTableSize = 1088;
inline constexpr std::size_t kOut1UsedEntries = 1088;
inline constexpr std::size_t kOut2UsedEntries = 764;
inline constexpr double kGeneratorBaseFrequencyHz = 16'500'000.0;

using FrequencyTable = std::array<FrequencyEntry, kFrequencyTableSize>;

struct FrequencyTables {
    FrequencyTable Generator_Out1Table{};
    FrequencyTable Generator_Out2Table{};
};

// An entry's frequency in double precision, rounded to a float as the tables hold it.
float EntryFrequency(int prescaler, int divider);

// The list text of a frequency: 3 significant digits in scientific notation, "8,25E+6".
std::string FrequencyText(float hz, char separator);

// Fills both tables with the texts written with the given decimal separator.
void BuildFrequencyTables(FrequencyTables& tables, char separator);

// The tables for a separator, built once per process and kept (writing their 2176 texts is the
// dearest part of the window's start-up outside Qt). Thread-safe: a caller while another thread
// builds them waits for that build. A program may call it on a thread of its own early, so that
// the tables are ready when its generator's form is created.
const FrequencyTables& KeptFrequencyTables(char separator);

// The texts of the first `used` entries, in table order: the items of a channel's list.
std::vector<std::string> ListTexts(const FrequencyTable& table, std::size_t used);

// A frequency in hertz typed into a channel's box: a number with the locale's decimal separator
// (ParseFloat's grammar: "1000", "31,5", "8,25E+6" with a comma), greater than 0. Nothing for any
// other text, the empty text, 0 and negative numbers included.
std::optional<float> ParseTypedFrequency(std::string_view text, char separator);

// The index of the entry among the first `used` whose frequency lies nearest to `hz`; of two
// equally near, the lower frequency. Any `hz` above the highest used entry selects the highest,
// any below the lowest the lowest, however far. Only the used entries are read. Nothing when
// `used` is 0.
std::optional<std::size_t> NearestEntry(const FrequencyTable& table, std::size_t used, float hz);

// The frequency of a table entry, from its prescaler code and divider; 0 for an unknown code.
double FrequencyOfEntry(const FrequencyEntry& entry);

}  // namespace vantrel
