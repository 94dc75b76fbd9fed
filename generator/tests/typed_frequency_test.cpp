// Frequencies typed into a channel's box and finished with Enter, and source changes after them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "generator_fixture.h"

namespace vantrel {
namespace {

struct TypedCase {
    const char* text;
    char separator;
    int channel;
    // The entry the text selects, with its code and divider; -1: the text is no frequency.
    int entry;
    std::uint8_t code = 0, divider = 0;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << "\"" << c.text << "\" with '" << c.separator << "' on channel " << c.channel;
}

class TypedFrequency : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedFrequency, SelectsTheNearestEntryOrTurnsRed) {
    const TypedCase& c = GetParam();
    GeneratorFixture g(c.separator);
    g.attach();
    FakeComboBox& box =
        c.channel == 1 ? g.window.QXGenerator_OUT1Freq : g.window.QXGenerator_OUT2Freq;
    const FrequencyTable& table = c.channel == 1 ? g.generator.tables().Generator_Out1Table
                                                 : g.generator.tables().Generator_Out2Table;
    // Typing sends nothing, unless it spells an item's text exactly: that is the item's choice,
    // as in the window, and Enter then adds nothing.
    const bool spellsAnItem =
        c.entry >= 0 && table[static_cast<std::size_t>(c.entry)].Text == c.text;
    box.type(c.text);
    EXPECT_EQ(g.device->sentFrames().size(), spellsAnItem ? 1u : 0u);
    box.enter();

    if (c.entry < 0) {
        EXPECT_TRUE(box.textInvalid());
        EXPECT_EQ(box.itemIndex(), -1);
        EXPECT_EQ(box.text(), c.text);
        EXPECT_TRUE(g.device->sentFrames().empty());
        EXPECT_EQ(g.link.sequence(InstrumentKind::Generator), 0);
        return;
    }
    EXPECT_FALSE(box.textInvalid());
    EXPECT_EQ(box.itemIndex(), c.entry);
    EXPECT_EQ(box.text(), table[static_cast<std::size_t>(c.entry)].Text);
    ASSERT_EQ(g.device->sentFrames().size(), 1u);
    const CommandFrame f = g.device->sentFrames().back();
    if (c.channel == 1) {
        EXPECT_EQ(f, (CommandFrame{0x02, 0x01, 0x00, 0x42, static_cast<std::uint8_t>(c.code & 7),
                                   c.divider, 0x00, f[7]}));
    } else {
        EXPECT_EQ(f, (CommandFrame{0x02, 0x01, 0x20, static_cast<std::uint8_t>(0x80 | c.code), 0x10,
                                   c.divider, 0x00, f[7]}));
    }
    EXPECT_TRUE(CheckAnswer(f));
}

// Channel 1 runs from 8 250 000 Hz (entry 0) down to 31.47 Hz (entry 1087), channel 2 down to
// 1.967 Hz (entry 763). 1000 Hz lies nearest to 999.27 Hz (prescaler 64, divider 128) on
// channel 1 and to 1007.08 Hz (prescaler 256, divider 31) on channel 2. 6 187 500 Hz lies
// halfway between entries 0 and 1: the lower frequency wins. Channel 2's entries 255 and 256
// share one frequency: the first of them is taken. A number beyond either end selects that end,
// however far (a distance in double taken from 1E+23 is the same for every entry).
INSTANTIATE_TEST_SUITE_P(
    Table, TypedFrequency,
    ::testing::Values(
        TypedCase{"1000", ',', 1, 576, 3, 128}, TypedCase{"1000", ',', 2, 287, 9, 31},
        TypedCase{"4125000", ',', 1, 1, 1, 1}, TypedCase{"8,25E+6", ',', 1, 0, 1, 0},
        TypedCase{"8,25E+6", ',', 2, 0, 1, 0}, TypedCase{"8.25E+6", '.', 1, 0, 1, 0},
        TypedCase{"4,5E+5", ',', 1, 17, 1, 17}, TypedCase{"31,5", ',', 1, 1087, 5, 255},
        TypedCase{" 1000 ", ',', 1, 576, 3, 128}, TypedCase{"20000000", ',', 1, 0, 1, 0},
        TypedCase{"9E+9", ',', 2, 0, 1, 0}, TypedCase{"1", ',', 1, 1087, 5, 255},
        TypedCase{"0,5", ',', 2, 763, 15, 255}, TypedCase{"6187500", ',', 1, 1, 1, 1},
        TypedCase{"32226,5625", ',', 2, 255, 1, 255}, TypedCase{"8.25E+6", ',', 1, -1},
        TypedCase{"8,25E+6", '.', 2, -1}, TypedCase{"abc", ',', 1, -1}, TypedCase{"", ',', 2, -1},
        TypedCase{"1000 Гц", ',', 1, -1}, TypedCase{"0", ',', 1, -1},
        TypedCase{"-1000", ',', 2, -1}, TypedCase{"1E+39", ',', 1, -1},
        // Far out of range: above the highest entry the highest, below the lowest the lowest,
        // up to the largest and down to the smallest float.
        TypedCase{"1E+23", ',', 1, 0, 1, 0}, TypedCase{"1E+23", ',', 2, 0, 1, 0},
        TypedCase{"3E+38", ',', 1, 0, 1, 0}, TypedCase{"3,4E+38", ',', 2, 0, 1, 0},
        TypedCase{"1E-30", ',', 1, 1087, 5, 255}, TypedCase{"1E-45", ',', 2, 763, 15, 255}));

class TypedThenSwitched : public ::testing::Test, protected GeneratorFixture {
  protected:
    TypedThenSwitched() { attach(); }
    CommandFrame last() const { return device->sentFrames().back(); }
    std::size_t sends() const { return device->sentFrames().size(); }
};

TEST_F(TypedThenSwitched, RedTextTurnsNormalWithTheNextGoodEntry) {
    window.QXGenerator_OUT1Freq.type("10OO");
    window.QXGenerator_OUT1Freq.enter();
    EXPECT_TRUE(window.QXGenerator_OUT1Freq.textInvalid());
    window.QXGenerator_OUT1Freq.type("1000");
    EXPECT_FALSE(window.QXGenerator_OUT1Freq.textInvalid()) << "a good text is black while typed";
    window.QXGenerator_OUT1Freq.enter();
    EXPECT_FALSE(window.QXGenerator_OUT1Freq.textInvalid());
    EXPECT_EQ(sends(), 1u);
    EXPECT_EQ(last()[5], 128);
}

// The fault: with a typed text in the box, switching the source back to "генератор" sent
// nothing, so the output stayed at the PC's level while the panel said "генератор".
TEST_F(TypedThenSwitched, BackToTheGeneratorAfterTypingSendsTheEntryLastSelected) {
    window.QXGenerator_OUT1Freq.choose(256);  // 31 250 Hz: code 2, divider 32
    window.QXGenerator_OUT1Type.choose(1);    // "ПК"
    window.QXGenerator_OUT1Freq.type("12345abc");
    const std::size_t before = sends();
    window.QXGenerator_OUT1Type.choose(0);  // "генератор"
    ASSERT_EQ(sends(), before + 1);
    EXPECT_EQ(last(), (CommandFrame{0x02, static_cast<std::uint8_t>(before + 1), 0x00, 0x42, 0x02,
                                    32, 0x00, last()[7]}));
    EXPECT_TRUE(CheckAnswer(last()));
    // The box shows what the generator now makes.
    EXPECT_EQ(window.QXGenerator_OUT1Freq.itemIndex(), 256);
    EXPECT_EQ(window.QXGenerator_OUT1Freq.text(), "3,13E+4");
    EXPECT_FALSE(window.QXGenerator_OUT1Freq.textInvalid());
}

TEST_F(TypedThenSwitched, WithNothingSelectedBeforeTheFirstEntryIsUsed) {
    window.QXGenerator_OUT2Type.choose(1);
    window.QXGenerator_OUT2Freq.type("");
    window.QXGenerator_OUT2Type.choose(0);
    EXPECT_EQ(last(), (CommandFrame{0x02, 0x03, 0x20, 0x81, 0x10, 0x00, 0x00, last()[7]}));
    EXPECT_EQ(window.QXGenerator_OUT2Freq.itemIndex(), 0);
}

TEST_F(TypedThenSwitched, AnEnteredFrequencyIsTheOneLastSelected) {
    window.QXGenerator_OUT2Freq.type("1000");
    window.QXGenerator_OUT2Freq.enter();  // entry 287: code 9, divider 31
    window.QXGenerator_OUT2Type.choose(1);
    window.QXGenerator_OUT2Freq.type("x");
    window.QXGenerator_OUT2Type.choose(0);
    EXPECT_EQ(last()[3], 0x89);
    EXPECT_EQ(last()[5], 31);
    EXPECT_EQ(window.QXGenerator_OUT2Freq.itemIndex(), 287);
}

TEST_F(TypedThenSwitched, EnteredWhileThePcIsTheSourceSendsAsAChoiceWould) {
    window.QXGenerator_OUT1Type.choose(1);
    window.QXGenerator_OUT1Freq.type("1000");
    const std::size_t before = sends();  // typing with the PC as source sends the level
    window.QXGenerator_OUT1Freq.enter();
    ASSERT_EQ(sends(), before + 1);
    EXPECT_EQ(last()[2], 0x01);
    EXPECT_EQ(last()[3], 0x00) << "bytes 3..6 stay as they were";
    // Back to the generator: the entered entry goes out.
    window.QXGenerator_OUT1Type.choose(0);
    EXPECT_EQ(last()[3], 0x42);
    EXPECT_EQ(last()[4], 3);
    EXPECT_EQ(last()[5], 128);
}

TEST_F(TypedThenSwitched, AnEntryPastTheUsedOnesIsNeverTheOneLastSelected) {
    window.QXGenerator_OUT2Freq.choose(5);
    window.QXGenerator_OUT2Freq.setItems(std::vector<std::string>(1088, "x"));
    window.QXGenerator_OUT2Freq.choose(900);
    window.QXGenerator_OUT2Type.choose(1);
    window.QXGenerator_OUT2Freq.type("?");
    window.QXGenerator_OUT2Type.choose(0);
    EXPECT_EQ(last()[5], 5);
    EXPECT_EQ(window.QXGenerator_OUT2Freq.itemIndex(), 5);
}

TEST(TypedFrequencyDetached, EnteredWithoutAGeneratorSelectsAndSendsNothing) {
    GeneratorFixture g;
    g.window.QXGenerator_OUT1Freq.type("4125000");
    g.window.QXGenerator_OUT1Freq.enter();
    EXPECT_EQ(g.window.QXGenerator_OUT1Freq.itemIndex(), 1);
    EXPECT_EQ(g.link.sequence(InstrumentKind::Generator), 0);
    g.attach();
    g.window.QXGenerator_OUT1Type.choose(1);
    g.window.QXGenerator_OUT1Freq.type("");
    g.window.QXGenerator_OUT1Type.choose(0);
    EXPECT_EQ(g.device->sentFrames().back()[5], 1);
}

}  // namespace
}  // namespace vantrel
