/*
 * Checks the frequency tables of the two output channels and what is filled from them. Fixed
 * examples pin single entries, and walks over the used part of each table check that the frequency
 * falls from entry to entry. The expected values follow 8250000 / (prescaler * (divider + 1)). The
 * later tests follow the same tables into the combo boxes, where an item's index is its table
 * index, and into the kept sets that several threads ask for at once.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "generator/frequency_tables.h"
#include "generator_fixture.h"

namespace vantrel {
namespace {

// The number of texts that appear more than once among the first `used` entries.
int repeatedTexts(const FrequencyTable& table, std::size_t used) {
    // Each text counts once however many entries hold it: three entries reading the same add 1,
    // not 2 or 3.
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < used; ++i) {
        ++seen[table[i].Text];
    }
    int repeated = 0;
    for (const auto& [text, n] : seen) {
        repeated += n > 1 ? 1 : 0;
    }
    return repeated;
}

struct EntryCase {
    int channel;
    std::size_t index;
    int code;
    int divider;
    const char* text;  // comma locale
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << "channel " << c.channel << " entry " << c.index;
}

class FrequencyTableEntries : public ::testing::TestWithParam<EntryCase> {
  protected:
    // Built at the first call and then shared by the cases run in the same process, so a case only
    // looks up its entry.
    static const FrequencyTables& tables() {
        static const FrequencyTables t = [] {
            FrequencyTables built;
            BuildFrequencyTables(built, ',');
            return built;
        }();
        return t;
    }
};

TEST_P(FrequencyTableEntries, HoldCodeDividerAndText) {
    const EntryCase& c = GetParam();
    const FrequencyTable& table =
        c.channel == 1 ? tables().Generator_Out1Table : tables().Generator_Out2Table;
    const FrequencyEntry& e = table[c.index];
    EXPECT_EQ(e.PrescalerCode, c.code);
    EXPECT_EQ(e.Divider, c.divider);
    EXPECT_EQ(e.Text, c.text);
}

// The cases from entry 255 on sit where a prescaler run starts or ends. On channel 1 entry 255
// divides by 1 * 256; prescaler 8 with divider 31 would give 256 again, so entry 256 starts at
// divider 32: 8250000 / (8 * 33) = 31250. Its text 3,13E+4, like 4,13E+6 for 4125000, also pins
// that an exact half after the third digit rounds up.
INSTANTIATE_TEST_SUITE_P(
    Examples, FrequencyTableEntries,
    ::testing::Values(EntryCase{1, 0, 1, 0, "8,25E+6"}, EntryCase{2, 0, 1, 0, "8,25E+6"},
                      EntryCase{1, 1, 1, 1, "4,13E+6"}, EntryCase{2, 1, 1, 1, "4,13E+6"},
                      EntryCase{1, 3, 1, 3, "2,06E+6"}, EntryCase{2, 3, 1, 3, "2,06E+6"},
                      EntryCase{1, 255, 1, 255, "3,22E+4"}, EntryCase{1, 256, 2, 32, "3,13E+4"},
                      EntryCase{1, 480, 3, 32, "3,91E+3"}, EntryCase{1, 704, 4, 64, "4,96E+2"},
                      EntryCase{1, 896, 5, 64, "1,24E+2"}, EntryCase{1, 1087, 5, 255, "3,15E+1"},
                      EntryCase{2, 255, 1, 255, "3,22E+4"}, EntryCase{2, 256, 9, 0, "3,22E+4"},
                      EntryCase{2, 511, 9, 255, "1,26E+2"}, EntryCase{2, 512, 15, 4, "1,01E+2"},
                      EntryCase{2, 763, 15, 255, "1,97E+0"}));

// Exact comparison works because each quotient fits a float without loss: 8250000 / (1024 * 256) =
// 515625 / 16384 = 31.47125244140625.
TEST(FrequencyTables, EntryFrequencyIsTheRoundedFloat) {
    EXPECT_EQ(EntryFrequency(1024, 255), 31.47125244140625f);
    EXPECT_EQ(EntryFrequency(16384, 255), 1.96695327758789062f);
    EXPECT_EQ(EntryFrequency(1, 0), 8250000.0f);
}

TEST(FrequencyTables, ChannelOneRunsStrictlyDownward) {
    FrequencyTables t;
    BuildFrequencyTables(t, ',');
    // Indexed by prescaler code, so code 3 gives 64. The used entries have codes 1 to 5; slot 0
    // only fills the place.
    const int prescalers[] = {0, 1, 8, 64, 256, 1024};
    // Lies above the top frequency of 8250000, so entry 0 passes the first comparison.
    float last = 1e9f;
    for (std::size_t i = 0; i < kOut1UsedEntries; ++i) {
        const FrequencyEntry& e = t.Generator_Out1Table[i];
        const float f = EntryFrequency(prescalers[e.PrescalerCode], e.Divider);
        EXPECT_LT(f, last) << "entry " << i;
        last = f;
    }
}

TEST(FrequencyTables, ChannelTwoRunsDownwardWithOneRepeat) {
    FrequencyTables t;
    BuildFrequencyTables(t, ',');
    // Each step of the code doubles the prescaler: code 1 gives 1, code 9 gives 256 and code 15
    // gives 16384.
    const auto prescaler = [](int code) { return 1 << (code - 1); };
    int repeats = 0;
    float last = 1e9f;
    for (std::size_t i = 0; i < kOut2UsedEntries; ++i) {
        const FrequencyEntry& e = t.Generator_Out2Table[i];
        const float f = EntryFrequency(prescaler(e.PrescalerCode), e.Divider);
        EXPECT_LE(f, last) << "entry " << i;
        // Exact equality is enough here, since both entries divide by 256: entry 255 as 1 * 256
        // and entry 256 as 256 * 1.
        if (f == last) {
            ++repeats;
            EXPECT_EQ(i, 256u);
            EXPECT_EQ(f, 32226.5625f);
        }
        last = f;
    }
    // Needed beside the checks inside the loop, which are skipped altogether if no two neighbours
    // are equal.
    EXPECT_EQ(repeats, 1);
}

TEST(FrequencyTables, UnusedEntriesOfChannelTwoStayEmpty) {
    FrequencyTables t;
    BuildFrequencyTables(t, ',');
    for (std::size_t i = kOut2UsedEntries; i < kFrequencyTableSize; ++i) {
        const FrequencyEntry& e = t.Generator_Out2Table[i];
        ASSERT_TRUE(e.Text.empty() && e.PrescalerCode == 0 && e.Divider == 0) << "entry " << i;
    }
}

// Three digits cannot tell close frequencies apart: on channel 1 with prescaler 64, dividers 119
// and 120 (entries 567 and 568) give 1074.2 and 1065.3 Hz, and both read 1,07E+3. So a text does
// not identify an entry; its index does. The expected counts depend on the divider ranges and on
// the rounding.
TEST(FrequencyTables, NeighboursShareTextsAfterRounding) {
    FrequencyTables t;
    BuildFrequencyTables(t, ',');
    EXPECT_EQ(repeatedTexts(t.Generator_Out1Table, kOut1UsedEntries), 25);
    EXPECT_EQ(repeatedTexts(t.Generator_Out2Table, kOut2UsedEntries), 28);
}

TEST(FrequencyLists, FilledAtCreationWithItemZeroSelectedAndNothingSent) {
    GeneratorFixture g;
    g.attach();
    g.generator.FormCreate();  // again, now with a generator attached
    // The second FormCreate must replace the items; if it appended them, the counts would be 2176
    // and 1528.
    EXPECT_EQ(g.window.QXGenerator_OUT1Freq.itemCount(), 1088);
    EXPECT_EQ(g.window.QXGenerator_OUT2Freq.itemCount(), 764);
    for (FakeComboBox* box : {&g.window.QXGenerator_OUT1Freq, &g.window.QXGenerator_OUT2Freq}) {
        EXPECT_EQ(box->itemIndex(), 0);
        EXPECT_EQ(box->text(), "8,25E+6");
    }
    const FrequencyTables& t = g.generator.tables();
    for (std::size_t i = 0; i < kOut1UsedEntries; ++i) {
        ASSERT_EQ(g.window.QXGenerator_OUT1Freq.items()[i], t.Generator_Out1Table[i].Text);
    }
    for (std::size_t i = 0; i < kOut2UsedEntries; ++i) {
        ASSERT_EQ(g.window.QXGenerator_OUT2Freq.items()[i], t.Generator_Out2Table[i].Text);
    }
    // Selecting item 0 from code must neither send a frame nor use up a sequence number, even with
    // a device there to receive it.
    EXPECT_TRUE(g.device->sent.empty());
    EXPECT_EQ(g.link.sequence(InstrumentKind::Generator), 0);
}

TEST(FrequencyLists, PointLocaleWritesAPoint) {
    // The separator goes in through the window, and the lists are already filled when the
    // constructor returns, so no device is needed.
    GeneratorFixture g('.');
    EXPECT_EQ(g.window.QXGenerator_OUT1Freq.text(), "8.25E+6");
    EXPECT_EQ(g.window.QXGenerator_OUT2Freq.items()[763], "1.97E+0");
    EXPECT_EQ(g.window.QXGenerator_OUT1Freq.items()[1], "4.13E+6");
}

// The kept tables are the built ones, one set per separator, whichever thread asks first; callers
// at the same time get the same tables (the build runs once).
TEST(KeptFrequencyTables, AreTheBuiltTablesOfEachSeparator) {
    for (const char separator : {',', '.'}) {
        // One slot per thread, and the vector keeps its size, so the threads write without a lock;
        // join() makes their writes visible to the checks below.
        std::vector<const FrequencyTables*> seen(4, nullptr);
        std::vector<std::thread> callers;
        callers.reserve(seen.size());
        for (const FrequencyTables*& slot : seen) {
            // slot is itself a reference, so the capture reaches the vector's element and stays
            // valid after the loop moves on.
            callers.emplace_back([&slot, separator] { slot = &KeptFrequencyTables(separator); });
        }
        for (std::thread& t : callers) {
            t.join();
        }
        FrequencyTables built;
        BuildFrequencyTables(built, separator);
        for (const FrequencyTables* kept : seen) {
            // Compares addresses, not contents: the callers must have got the same object.
            ASSERT_EQ(kept, seen.front());
        }
        for (std::size_t i = 0; i < kFrequencyTableSize; ++i) {
            ASSERT_EQ(seen.front()->Generator_Out1Table[i].Text, built.Generator_Out1Table[i].Text);
            ASSERT_EQ(seen.front()->Generator_Out1Table[i].Divider,
                      built.Generator_Out1Table[i].Divider);
            ASSERT_EQ(seen.front()->Generator_Out2Table[i].Text, built.Generator_Out2Table[i].Text);
            ASSERT_EQ(seen.front()->Generator_Out2Table[i].PrescalerCode,
                      built.Generator_Out2Table[i].PrescalerCode);
        }
    }
    EXPECT_NE(&KeptFrequencyTables(','), &KeptFrequencyTables('.'));
    EXPECT_EQ(KeptFrequencyTables(',').Generator_Out1Table[0].Text, "8,25E+6");
    EXPECT_EQ(KeptFrequencyTables('.').Generator_Out1Table[0].Text, "8.25E+6");
}

}  // namespace
}  // namespace vantrel
