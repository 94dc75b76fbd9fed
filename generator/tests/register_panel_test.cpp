/*
 * Tests the register panel by editing its text boxes and comparing the eight-byte frames that
 * reach the fake device. A change of the address box reads a register and takes its number from
 * the logger's counter; a change of the data box writes one and uses the generator's counter. Byte
 * 0 is 3 for a read and 4 for a write, byte 1 is the number, bytes 2 and 3 the address and byte 4
 * the data. Both kinds share one register frame, so what a read leaves there can show up in the
 * next write.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator_fixture.h"

namespace vantrel {
namespace {

// The base constructor has already run FormCreate without a device, so a test starts with one
// attached and nothing sent.
class RegisterPanel : public ::testing::Test, protected GeneratorFixture {
  protected:
    RegisterPanel() { attach(); }
    std::vector<CommandFrame> sent() const { return device->sentFrames(); }
};

struct AddressCase {
    std::string text;
    std::uint8_t low, high;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base.
class RegisterAddress : public RegisterPanel, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(RegisterAddress, TakesTheLowSixteenBitsLowByteFirst) {
    window.AddrEdit.setText(GetParam().text);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0][2], GetParam().low);
    EXPECT_EQ(sent()[0][3], GetParam().high);
}

// 258 is 0x0102, so 0x02 goes first. 65536 is 0x10000 and loses its only set bit, while -1 gives
// 0xFFFF. Hexadecimal with $ or 0x is taken, and so is a leading blank.
INSTANTIATE_TEST_SUITE_P(
    Table, RegisterAddress,
    ::testing::Values(AddressCase{"258", 0x02, 0x01}, AddressCase{"65536", 0x00, 0x00},
                      AddressCase{"-1", 0xFF, 0xFF}, AddressCase{"$1FF", 0xFF, 0x01},
                      AddressCase{" 0x10", 0x10, 0x00}, AddressCase{"65535", 0xFF, 0xFF}));

TEST_F(RegisterPanel, ReadTakesTheLoggersCounterAndShowsTheAnswer) {
    link.NextSequence(InstrumentKind::Logger);  // the logger has sent one frame already
    // Byte 4 of the answer, 0xC8, is the 200 shown below; 0x5A and 0xA5 are marks to be found
    // again in the write.
    device->answers.push_back({0x03, 0x02, 0x02, 0x01, 0xC8, 0x5A, 0xA5, 0x00});
    window.AddrEdit.setText("258");
    EXPECT_EQ(sent(),
              (std::vector<CommandFrame>{{0x03, 0x02, 0x02, 0x01, 0x00, 0x00, 0x00, 0xFC}}));
    EXPECT_EQ(window.INDataEdit.text(), "200");
    EXPECT_EQ(link.sequence(InstrumentKind::Logger), 2);
    EXPECT_EQ(link.sequence(InstrumentKind::Generator), 0);
    // The answer's bytes 5 and 6 go out again with the next register frame.
    window.OutDataEdit.setText("300");
    // 300 is 0x12C, of which 0x2C goes out. The last byte brings the sum of all eight to 4 modulo
    // 256: the first seven give 0x133, and 0x133 + 0xD1 = 0x204.
    EXPECT_EQ(sent().back(), (CommandFrame{0x04, 0x01, 0x02, 0x01, 0x2C, 0x5A, 0xA5, 0xD1}));
    EXPECT_EQ(link.sequence(InstrumentKind::Generator), 1);
    EXPECT_EQ(link.sequence(InstrumentKind::Logger), 2);
}

TEST_F(RegisterPanel, WriteSendsTheLowByteOfTheDataAndReadsNothing) {
    window.INDataEdit.setText("17");
    window.OutDataEdit.setText("300");
    EXPECT_EQ(sent(),
              (std::vector<CommandFrame>{{0x04, 0x01, 0x00, 0x00, 0x2C, 0x00, 0x00, 0xD3}}));
    EXPECT_EQ(device->gets, 0);
    EXPECT_EQ(window.INDataEdit.text(), "17");
    window.OutDataEdit.setText("-1");
    EXPECT_EQ(sent().back()[4], 0xFF);
}

TEST_F(RegisterPanel, FailedReadShowsZero) {
    window.INDataEdit.setText("17");
    device->failTransfers = true;
    window.AddrEdit.setText("5");
    EXPECT_EQ(window.INDataEdit.text(), "0");
    // A failed read clears the whole frame, command and number included, unlike a conversion
    // error, which keeps bytes 0 and 1.
    EXPECT_EQ(generator.state().Generator_RegisterFrame, CommandFrame{});
}

struct BadTextCase {
    const char* address;
    const char* data;
    bool editAddress;     // which box the user changes last
    const char* badText;  // the text the message names
};

void PrintTo(const BadTextCase& c, std::ostream* os) {
    *os << "address \"" << c.address << "\" data \"" << c.data << '"';
}

class RegisterConversionError : public RegisterPanel,
                                public ::testing::WithParamInterface<BadTextCase> {};

TEST_P(RegisterConversionError, IsShownAndNothingIsSent) {
    const BadTextCase& c = GetParam();
    // initText sets a box without running its change handler, so the handler called below is the
    // only one to run.
    window.INDataEdit.initText("17");
    window.AddrEdit.initText(c.address);
    window.OutDataEdit.initText(c.data);
    const InstrumentKind counter =
        c.editAddress ? InstrumentKind::Logger : InstrumentKind::Generator;
    if (c.editAddress) {
        generator.AddrEditChange();
    } else {
        generator.OutDataEditChange();
    }
    EXPECT_TRUE(device->sent.empty());
    EXPECT_EQ(device->gets, 0);
    EXPECT_EQ(window.INDataEdit.text(), "17");
    ASSERT_EQ(window.errors.messages.size(), 1u);
    EXPECT_EQ(window.errors.messages[0],
              "'" + std::string(c.badText) + "' не является целым числом");
    // The number taken stays used; bytes 0 and 1 keep their new values.
    EXPECT_EQ(link.sequence(counter), 1);
    const CommandFrame& f = generator.state().Generator_RegisterFrame;
    EXPECT_EQ(f[0], c.editAddress ? 3 : 4);
    EXPECT_EQ(f[1], 1);
}

// A write converts the address too, so an empty address stops it even with good data. 4294967296
// is 2^32 and is refused, while 65536 is merely cut to its low 16 bits.
INSTANTIATE_TEST_SUITE_P(Table, RegisterConversionError,
                         ::testing::Values(BadTextCase{"", "9", true, ""},
                                           BadTextCase{"12x", "9", true, "12x"},
                                           BadTextCase{"4294967296", "9", true, "4294967296"},
                                           BadTextCase{"", "1", false, ""},
                                           BadTextCase{"5", "", false, ""},
                                           BadTextCase{"5", "1.5", false, "1.5"}));

// The handler does not wait for a finished number: registers 2 and 25 are read on the way to 258,
// and each read uses up one logger number.
TEST_F(RegisterPanel, TypingDigitByDigitSendsOneReadPerKeystroke) {
    window.AddrEdit.setText("2");
    window.AddrEdit.setText("25");
    window.AddrEdit.setText("258");
    const std::vector<CommandFrame> frames = sent();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0][2], 2);
    EXPECT_EQ(frames[1][2], 25);
    EXPECT_EQ(frames[2][2], 0x02);
    EXPECT_EQ(frames[2][3], 0x01);
    EXPECT_EQ(link.sequence(InstrumentKind::Logger), 3);
}

// Neither text is an integer, so the empty message list shows that without a device the handlers
// stop before converting. The plain fixture is used because RegisterPanel attaches a device.
TEST(RegisterPanelDetached, TypingChangesOnlyTheBoxes) {
    GeneratorFixture g;
    g.window.AddrEdit.setText("");
    g.window.OutDataEdit.setText("zz");
    EXPECT_TRUE(g.window.errors.messages.empty());
    EXPECT_EQ(g.link.sequence(InstrumentKind::Logger), 0);
    EXPECT_EQ(g.link.sequence(InstrumentKind::Generator), 0);
    EXPECT_EQ(g.generator.state().Generator_RegisterFrame, CommandFrame{});
}

}  // namespace
}  // namespace vantrel
