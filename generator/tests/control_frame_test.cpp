/*
 * Acts on the boxes of a fake window as a user would and compares the control frames that a fake
 * device recorded, byte by byte. The generator keeps one frame buffer between sends, so the order
 * of the actions in a test decides the expected bytes: what one action built shows up again in
 * later frames. GoogleTest creates a new fixture for each test, which is why sequence numbers
 * start again at 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generator_fixture.h"

namespace vantrel {
namespace {

class ControlFrame : public ::testing::Test, protected GeneratorFixture {
  protected:
    ControlFrame() { attach(); }
    std::vector<CommandFrame> sent() const { return device->sentFrames(); }
    // Needs at least one recorded frame: back() on an empty vector is undefined.
    CommandFrame last() const { return device->sentFrames().back(); }
};

// Item 512 of channel 2 is the first entry of its third group (256 + 256 entries come before it):
// code 15 and divider 4, so byte 3 is 0x80 | 0x0F = 0x8F. The last byte of both frames is 0xFF
// minus the sum of bytes 2 to 6, for example 0x42 + 0x01 + 0x01 = 0x44 and 0xBB; the sequence
// number does not enter into it.
TEST_F(ControlFrame, ExampleFramesOfTheFirstSends) {
    window.QXGenerator_OUT1Freq.choose(1);
    window.QXGenerator_OUT2Freq.choose(512);
    const std::vector<CommandFrame> expected{
        {0x02, 0x01, 0x00, 0x42, 0x01, 0x01, 0x00, 0xBB},
        {0x02, 0x02, 0x20, 0x8F, 0x10, 0x04, 0x00, 0x3C},
    };
    EXPECT_EQ(sent(), expected);
}

TEST_F(ControlFrame, ExampleFrameOfALevelBoxFirst) {
    window.QXGenerator_OUT3Value.click();
    EXPECT_EQ(sent(),
              (std::vector<CommandFrame>{{0x02, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0xEF}}));
}

TEST_F(ControlFrame, LevelBoxRepeatsTheLastChannelOneSetting) {
    window.QXGenerator_OUT1Freq.choose(1);
    window.QXGenerator_OUT2Value.click();
    // Bit 3 set, bit 5 clear, channel 1's setting again in bytes 3..5.
    EXPECT_EQ(last(), (CommandFrame{0x02, 0x02, 0x08, 0x42, 0x01, 0x01, 0x00, 0xB3}));
}

TEST_F(ControlFrame, SourceToPcKeepsTheOtherChannelsSetting) {
    window.QXGenerator_OUT2Freq.choose(512);
    window.QXGenerator_OUT1Type.choose(1);  // "ПК"
    // Bit 0 set, bit 5 cleared, bytes 3..6 still channel 2's.
    EXPECT_EQ(last(), (CommandFrame{0x02, 0x02, 0x01, 0x8F, 0x10, 0x04, 0x00, 0x5B}));
}

// The third choice still sends a frame and takes number 3, but bytes 3 to 5 stay those of item 1,
// because send() writes a setting only when the channel's source is the generator.
TEST_F(ControlFrame, FrequencyChosenWhileThePcIsTheSourceRebuildsNothing) {
    window.QXGenerator_OUT1Freq.choose(1);
    window.QXGenerator_OUT1Type.choose(1);
    window.QXGenerator_OUT1Freq.choose(1087);
    EXPECT_EQ(last(), (CommandFrame{0x02, 0x03, 0x01, 0x42, 0x01, 0x01, 0x00, 0xBA}));
}

// 0x22 is the channel 2 bit 0x20 plus its PC bit 0x02. The return to the generator builds the
// setting of entry 0, code 1 and divider 0, hence 0x81 in byte 3.
TEST_F(ControlFrame, BackToTheGeneratorClearsThePcBit) {
    window.QXGenerator_OUT2Type.choose(1);
    EXPECT_EQ(last()[2], 0x22);
    window.QXGenerator_OUT2Type.choose(0);
    EXPECT_EQ(last(), (CommandFrame{0x02, 0x02, 0x20, 0x81, 0x10, 0x00, 0x00, 0x4E}));
}

struct EntryFrameCase {
    int channel;
    int item;
    std::uint8_t byte3, byte4, byte5;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// EntryFrameCase; failure messages then name the channel and item.
void PrintTo(const EntryFrameCase& c, std::ostream* os) {
    *os << "channel " << c.channel << " item " << c.item;
}

class ChosenEntry : public ControlFrame, public ::testing::WithParamInterface<EntryFrameCase> {};

TEST_P(ChosenEntry, SendsItsCodeAndDivider) {
    const EntryFrameCase& c = GetParam();
    FakeComboBox& box = c.channel == 1 ? window.QXGenerator_OUT1Freq : window.QXGenerator_OUT2Freq;
    box.choose(c.item);
    const CommandFrame f = last();
    // No level box is checked and the source is the generator, so only the channel 2 bit can be
    // set.
    EXPECT_EQ(f[2], c.channel == 1 ? 0x00 : 0x20);
    EXPECT_EQ(f[3], c.byte3);
    EXPECT_EQ(f[4], c.byte4);
    EXPECT_EQ(f[5], c.byte5);
    EXPECT_EQ(f[6], 0);
    EXPECT_TRUE(CheckAnswer(f));
}

// Entries 255 and 256 of channel 2 show the same text; each sends its own values.
INSTANTIATE_TEST_SUITE_P(Table, ChosenEntry,
                         ::testing::Values(EntryFrameCase{1, 0, 0x42, 1, 0},
                                           EntryFrameCase{1, 256, 0x42, 2, 32},
                                           EntryFrameCase{1, 1087, 0x42, 5, 255},
                                           EntryFrameCase{2, 255, 0x81, 0x10, 255},
                                           EntryFrameCase{2, 256, 0x89, 0x10, 0},
                                           EntryFrameCase{2, 763, 0x8F, 0x10, 255}));

TEST_F(ControlFrame, ChannelTwoSettingZeroesByteSixChannelOneLeavesIt) {
    generator.state().Generator_ControlFrame[6] = 0x77;  // as a stale buffer might hold
    window.QXGenerator_OUT1Freq.choose(0);
    EXPECT_EQ(last()[6], 0x77);
    window.QXGenerator_OUT2Freq.choose(0);
    EXPECT_EQ(last()[6], 0x00);
}

// Output 1 gives 0x04 and output 3 adds 0x10. Unchecking output 1 must clear its bit in the kept
// byte, and the channel 2 choice then adds 0x20 to the remaining 0x10.
TEST_F(ControlFrame, EveryLevelBoxIsRefreshedOnEverySend) {
    window.QXGenerator_OUT1Value.click();
    window.QXGenerator_OUT3Value.click();
    EXPECT_EQ(last()[2], 0x14);
    window.QXGenerator_OUT1Value.click();
    EXPECT_EQ(last()[2], 0x10);
    window.QXGenerator_OUT2Freq.choose(3);
    EXPECT_EQ(last()[2], 0x30);
}

// Typed text leaves no item selected, and send() takes an index other than 0 as the PC. The second
// frame keeps output 1's PC bit: 0x20 + 0x02 + 0x01 = 0x23.
TEST_F(ControlFrame, TypedOverSourceBoxCountsAsThePc) {
    window.QXGenerator_OUT1Type.type("что-то");
    EXPECT_EQ(last()[2] & 0x01, 0x01);
    window.QXGenerator_OUT2Type.type("");
    EXPECT_EQ(last()[2], 0x23);
    EXPECT_EQ(last()[3], 0x00);  // no setting was ever built
}

// "5E+5" is a valid frequency, yet typing alone does not send it; that takes
// Generator_FrequencyEntered. The handler returns before NextSequence, so the level box gets
// number 2.
TEST_F(ControlFrame, TypedOverFrequencyBoxWithTheGeneratorAsSourceSendsNothing) {
    window.QXGenerator_OUT1Freq.choose(1);
    window.QXGenerator_OUT1Freq.type("5E+5");
    window.QXGenerator_OUT2Freq.type("");
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(link.sequence(InstrumentKind::Generator), 1);
    // A level box afterwards sends the setting last built.
    window.QXGenerator_OUT1Value.click();
    EXPECT_EQ(last(), (CommandFrame{0x02, 0x02, 0x04, 0x42, 0x01, 0x01, 0x00, 0xB7}));
}

TEST_F(ControlFrame, TypedOverFrequencyBoxWithThePcAsSourceStillSendsTheLevel) {
    window.QXGenerator_OUT2Type.choose(1);
    window.QXGenerator_OUT2Freq.type("abc");
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_EQ(last()[2], 0x22);
}

// Item 800 lies inside the 1088-entry array but past channel 2's 764 used entries, where the codes
// are zero. selectedEntry() returns null for it, so the handler stops before sending.
TEST_F(ControlFrame, FrequencyBoxPastItsUsedEntriesIsNeverRead) {
    // A list that somehow holds more items than the table's used entries.
    window.QXGenerator_OUT2Freq.setItems(std::vector<std::string>(1088, "x"));
    window.QXGenerator_OUT2Freq.choose(800);
    EXPECT_TRUE(sent().empty());
    window.QXGenerator_OUT2Freq.choose(763);
    EXPECT_EQ(last()[3], 0x8F);
}

TEST(ControlFrameDetached, NothingIsSentOrTakenWithoutAGenerator) {
    GeneratorFixture g;
    g.window.QXGenerator_OUT1Freq.choose(5);
    g.window.QXGenerator_OUT3Value.click();
    EXPECT_EQ(g.link.sequence(InstrumentKind::Generator), 0);
    EXPECT_EQ(g.generator.state().Generator_ControlFrame, CommandFrame{});
    // After attachment the next change sends all three levels and its own channel only.
    g.attach();
    // 0x18 is output 2's 0x08 plus the 0x10 of output 3, clicked before the attachment. Item 5 of
    // channel 1 is not in the frame: a level box sends no channel setting, and that choice goes on
    // waiting for deliverPending().
    g.window.QXGenerator_OUT2Value.click();
    EXPECT_EQ(g.device->sentFrames(),
              (std::vector<CommandFrame>{{0x02, 0x01, 0x18, 0x00, 0x00, 0x00, 0x00, 0xE7}}));
}

// The failed frame counts as recorded and uses up number 1, so the next choice carries 2. A
// transfer that throws must not let the exception out of click(), and it takes number 3 all the
// same.
TEST_F(ControlFrame, FailedWriteIsIgnoredAndTheNextChangeSendsAgain) {
    device->failTransfers = true;
    window.QXGenerator_OUT1Freq.choose(1);
    device->failTransfers = false;
    window.QXGenerator_OUT1Freq.choose(2);
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_EQ(last()[1], 2);
    device->throwOnTransfer = true;
    window.QXGenerator_OUT3Value.click();
    EXPECT_EQ(link.sequence(InstrumentKind::Generator), 3);
}

}  // namespace
}  // namespace vantrel
