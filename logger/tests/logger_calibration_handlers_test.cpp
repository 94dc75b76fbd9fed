// Coefficient reads and the calibration button, frame by frame, on the whole program.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "logger/tests/logger_rig.h"

namespace vantrel::test {
namespace {

// {5, sequence, address, 0, 0, b5, b6, checksum}: b5 and b6 are what the previous answer left.
CommandFrame ReadRequest(std::uint8_t sequence, std::uint8_t address, std::uint8_t b5 = 0xA5,
                         std::uint8_t b6 = 0x5A) {
    // Byte 0 is 5 for a read, and bytes 3 and 4 stay 0 because a read carries no value. The
    // closing 0 keeps the checksum's place.
    return Framed({5, sequence, address, 0, 0, b5, b6, 0});
}
CommandFrame WriteRequest(std::uint8_t sequence, std::uint8_t address, std::uint8_t value) {
    // The value travels in byte 4. Bytes 5 and 6 are zero here, whereas a read request repeats
    // what the last answer left in them.
    return Framed({6, sequence, address, 0, value, 0, 0, 0});
}
// The eight read requests of both coefficients from sequence number `first` on.
std::vector<CommandFrame> ReadBack(std::uint8_t first, bool fromStart = false) {
    std::vector<CommandFrame> frames;
    for (std::uint8_t i = 0; i < 8; ++i) {
        // Addresses 16 to 19 hold the four bytes of input 1's coefficient and 20 to 23 those of
        // input 2, lowest byte first.
        const auto address = static_cast<std::uint8_t>(16 + i);
        // Right after attachment no answer has arrived yet, so the first request has zeros in
        // bytes 5 and 6; the later ones carry A5 5A from the answer before. The cast lets the
        // sequence number wrap from 255 to 0.
        frames.push_back(fromStart && i == 0
                             ? ReadRequest(first, address, 0, 0)
                             : ReadRequest(static_cast<std::uint8_t>(first + i), address));
    }
    return frames;
}

TEST(LoggerReadCoefficients, AtAttachmentEightExchangesThenPolling) {
    LoggerRig rig;
    rig.device->setCoefficient(2, {0x48, 0xE1, 0x7A, 0x3F});  // 0.98
    EXPECT_EQ(rig.state().Logger_Coefficient_CH1, 0.0f) << "0.0 before the first attachment";
    rig.plugIn();
    EXPECT_EQ(rig.device->sentFrames(), ReadBack(1, true));
    // One answer is fetched per request, so a clean read of both coefficients costs eight gets.
    EXPECT_EQ(rig.device->gets, 8);
    EXPECT_EQ(rig.state().Logger_Coefficient_CH1, 1.0f);
    EXPECT_EQ(rig.state().Logger_Coefficient_CH2, 0.98f);
    EXPECT_TRUE(rig.window.QXLogger_MainTimer.enabled());
}

TEST(LoggerReadCoefficients, StoredBytesOutsideTheWindowGiveOne) {
    struct Case {
        std::array<std::uint8_t, 4> stored;
        float k;
    };
    // Four FF bytes are not a number and four zeros are 0.0. 00 00 A0 3F and 00 00 40 3F are
    // exactly 1.25 and 0.75, the ends of the window, which are kept. 66 66 A6 3F is about 1.3 and
    // is replaced by 1.0.
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, 1.0f},  {{0x00, 0x00, 0x00, 0x00}, 1.0f},
        {{0x00, 0x00, 0xA0, 0x3F}, 1.25f}, {{0x00, 0x00, 0x40, 0x3F}, 0.75f},
        {{0x66, 0x66, 0xA6, 0x3F}, 1.0f},
    };
    for (const Case& c : cases) {
        // The coefficients are read at attachment, so each case needs a fresh rig whose device is
        // filled before plugIn().
        LoggerRig rig;
        rig.device->setCoefficient(1, c.stored);
        rig.device->setCoefficient(2, c.stored);
        rig.plugIn();
        EXPECT_EQ(rig.state().Logger_Coefficient_CH1, c.k);
        EXPECT_EQ(rig.state().Logger_Coefficient_CH2, c.k);
    }
}

TEST(LoggerReadCoefficients, AFailedFirstReadGivesOneForInputOneOnly) {
    LoggerRig rig;
    // 0.75 lies in the window, so a result of 1.0 for input 1 can only come from the failed read
    // and not from the stored bytes.
    rig.device->setCoefficient(1, {0x00, 0x00, 0x40, 0x3F});  // 0.75
    rig.device->setCoefficient(2, {0x00, 0x00, 0xA0, 0x3F});  // 1.25
    rig.device->failGet = {1};
    rig.plugIn();
    EXPECT_EQ(rig.state().Logger_Coefficient_CH1, 1.0f);
    EXPECT_EQ(rig.state().Logger_Coefficient_CH2, 1.25f);
    // One exchange for input 1; then input 2 from the zeros the failed read left.
    EXPECT_EQ(
        rig.device->sentFrames(),
        (std::vector<CommandFrame>{ReadRequest(1, 16, 0, 0), ReadRequest(2, 20, 0, 0),
                                   ReadRequest(3, 21), ReadRequest(4, 22), ReadRequest(5, 23)}));
}

TEST(LoggerReadCoefficients, AFailedWriteStopsThatInput) {
    LoggerRig rig;
    rig.device->setCoefficient(2, {0x00, 0x00, 0x40, 0x3F});
    // Sends are counted from 1: the first four ask for input 1, the fifth for address 20, the
    // sixth for 21.
    rig.device->failSend = {6};  // the request for address 21
    rig.plugIn();
    EXPECT_EQ(rig.state().Logger_Coefficient_CH1, 1.0f);
    EXPECT_EQ(rig.state().Logger_Coefficient_CH2, 1.0f) << "three bytes are not a coefficient";
    // The failed sixth frame is still recorded as sent, but no answer is fetched for it, which
    // leaves five gets. Addresses 22 and 23 are not asked for.
    EXPECT_EQ(rig.device->sent.size(), 6u);
    EXPECT_EQ(rig.device->gets, 5);
}

TEST(LoggerReadCoefficients, DoesNothingWithoutALogger) {
    LoggerRig rig;
    // With nothing attached the call takes no sequence number and leaves the coefficient at 0.0;
    // the fallback to 1.0 belongs to a read that was tried.
    rig.logger().Logger_ReadCoefficients();
    EXPECT_EQ(rig.sequence(), 0);
    EXPECT_EQ(rig.state().Logger_Coefficient_CH1, 0.0f);
}

// Attaches a logger before each test, which already uses sequence numbers 1 to 8 for the reads. A
// test then presses the button through calibrate() and looks at the frames of that click alone.
class LoggerCalibration : public ::testing::Test {
  protected:
    LoggerCalibration() { rig.plugIn(); }
    void calibrate(const char* reference, float average1, float average2) {
        rig.window.QXLogger_CalibrateEdit.setText(reference);
        // The averages go straight into the state, past the filter, so that the quotient depends
        // on exactly these numbers.
        rig.state().Logger_Average_CH1 = average1;
        rig.state().Logger_Average_CH2 = average2;
        // Both marks must be taken before the click: sent() cuts the frame list at start, and
        // seq(0) is the number the click's first frame should get.
        start = rig.sentCount();
        firstSequence = static_cast<std::uint8_t>(rig.sequence() + 1);
        rig.window.QXLogger_CalibrButton.click();
    }
    std::vector<CommandFrame> sent() const { return rig.sentFrom(start); }
    std::uint8_t seq(int i) const { return static_cast<std::uint8_t>(firstSequence + i); }

    LoggerRig rig;
    std::size_t start = 0;
    std::uint8_t firstSequence = 0;
};

// 5.0 / 4.8 is 1.0416667, the float 0x3F855555, written lowest byte first to addresses 16 to 19.
// Input 2 averages 0.0 V, below the 1.5 V minimum, and gets no write. Both coefficients are read
// back afterwards, so the click sends 4 + 8 frames.
TEST_F(LoggerCalibration, FourPointEightVoltsOnInputOneWritesItsQuotient) {
    calibrate("5,0", 4.8f, 0.0f);
    std::vector<CommandFrame> expected{
        WriteRequest(seq(0), 16, 0x55), WriteRequest(seq(1), 17, 0x55),
        WriteRequest(seq(2), 18, 0x85), WriteRequest(seq(3), 19, 0x3F)};
    for (const CommandFrame& f : ReadBack(seq(4))) {
        expected.push_back(f);
    }
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(rig.device->coefficient(1), (std::array<std::uint8_t, 4>{0x55, 0x55, 0x85, 0x3F}));
    EXPECT_EQ(rig.state().Logger_Coefficient_CH1, std::bit_cast<float>(0x3F855555u));
    EXPECT_EQ(rig.state().Logger_Coefficient_CH2, 1.0f);
    EXPECT_FALSE(rig.window.QXLogger_CalibrateEdit.textInvalid());
}

TEST_F(LoggerCalibration, QuotientWindowEndsAreWritten) {
    struct Case {
        const char* reference;
        float average;
        bool written;
        float k;
    };
    // 5.0 / 4.0 = 1.25 and 3.0 / 4.0 = 0.75 are just allowed, while 5.0 / 3.99 = 1.2531 and 3.0 /
    // 4.01 = 0.7481 are not. 1.4 / 1.4 would be 1.0 but both voltages are too low. "2e0" shows
    // that an exponent is accepted in the reference.
    const Case cases[] = {
        {"5,0", 4.0f, true, 1.25f},  {"5,0", 3.99f, false, 1.0f}, {"3,0", 4.0f, true, 0.75f},
        {"3,0", 4.01f, false, 1.0f}, {"1,4", 1.4f, false, 1.0f},  {"2e0", 2.0f, true, 1.0f},
    };
    for (const Case& c : cases) {
        // Back to 1.0, or the value written by an earlier case would be read back where this one
        // is refused.
        rig.device->setCoefficient(1, {0x00, 0x00, 0x80, 0x3F});
        calibrate(c.reference, c.average, 0.0f);
        // Four writes and eight reads when the quotient is accepted; a refusal still leaves the
        // eight reads.
        EXPECT_EQ(sent().size(), c.written ? 12u : 8u) << c.reference << ' ' << c.average;
        EXPECT_EQ(rig.state().Logger_Coefficient_CH1, c.k) << c.reference << ' ' << c.average;
    }
}

TEST_F(LoggerCalibration, AnInputBelowOneAndAHalfVoltsIsSkipped) {
    calibrate("5,0", 1.49f, 5.0f);
    // 5.0 / 5.0 = 1.0 goes to input 2's addresses 20 to 23. Its first write has seq(0), so
    // skipping input 1 uses up no sequence number.
    std::vector<CommandFrame> expected{
        WriteRequest(seq(0), 20, 0x00), WriteRequest(seq(1), 21, 0x00),
        WriteRequest(seq(2), 22, 0x80), WriteRequest(seq(3), 23, 0x3F)};
    for (const CommandFrame& f : ReadBack(seq(4))) {
        expected.push_back(f);
    }
    EXPECT_EQ(sent(), expected);
}

TEST_F(LoggerCalibration, LowReferenceWritesNothingButReadsBoth) {
    // The text parses, so the click goes ahead: both inputs are refused for the low reference, yet
    // the read-back still runs. A text that does not parse sends nothing at all.
    calibrate("1,4", 5.0f, 5.0f);
    EXPECT_EQ(sent(), ReadBack(seq(0)));
}

TEST_F(LoggerCalibration, AFailedWriteLeavesTheMixReadBack) {
    // 4.8 V on input 1: bytes 55 55 85 3F; the third write fails, so the instrument holds
    // 55 55 80 3F = 1.0026, which lies in the window and is used.
    rig.device->failSend = {rig.device->sends + 3};
    calibrate("5,0", 4.8f, 4.0f);
    EXPECT_EQ(sent().size(), 3u + 4u + 8u) << "input 1 stops, input 2 is written";
    // The fourth byte was not written; 3F is what the earlier 1.0 (00 00 80 3F) had there.
    EXPECT_EQ(rig.device->coefficient(1), (std::array<std::uint8_t, 4>{0x55, 0x55, 0x80, 0x3F}));
    EXPECT_EQ(rig.state().Logger_Coefficient_CH1, std::bit_cast<float>(0x3F805555u));
    EXPECT_EQ(rig.state().Logger_Coefficient_CH2, 1.25f);
}

TEST_F(LoggerCalibration, UnparsableReferenceTurnsRedAndSendsNothing) {
    // The rig's default separator is the comma, which makes "5.0" wrong here. The others are empty
    // or blank, have letters after the number, overflow, or are not a finite number.
    for (const char* text : {"5.0", "", "abc", "5,0V", "1e999", "nan", "  "}) {
        calibrate(text, 4.8f, 4.8f);
        EXPECT_TRUE(rig.window.QXLogger_CalibrateEdit.textInvalid()) << text;
        EXPECT_TRUE(sent().empty()) << text;
    }
    EXPECT_EQ(rig.state().Logger_Coefficient_CH1, 1.0f);
    // A readable text takes the red away as soon as it is set, without another click.
    rig.window.QXLogger_CalibrateEdit.setText("5,0");
    EXPECT_FALSE(rig.window.QXLogger_CalibrateEdit.textInvalid());
}

// The button's hint shows the coefficients in use after every read, and a refused input's
// reason under them; nothing else changes, the record label's colour included.
TEST_F(LoggerCalibration, TheHintShowsTheCoefficientsAndWhyAnInputWasRefused) {
    const std::string plain = "Запуск процесса калибровки";
    EXPECT_EQ(rig.window.QXLogger_CalibrButton.hint(),
              plain + "\nКоэффициенты в работе: вход 1 - 1,0000, вход 2 - 1,0000");
    rig.window.QXLogger_StartStop.click();
    // Taken after recording has started, so that the loop compares against the colour the label
    // has while recording.
    const Color recording = rig.window.QXLogger_FileName.fontColor();
    struct Case {
        float average1, average2;
        std::string lines;  // under the plain hint
    };
    // With a reference of 5.0 V, 4.0 V gives 1.25 and is used, 3.5 V gives 1.4286 and 8.0 V gives
    // 0.625, both outside the window, and 1.2 V is below the minimum, so no quotient is named for
    // it.
    const Case cases[] = {
        {4.0f, 5.0f, "\nКоэффициенты в работе: вход 1 - 1,2500, вход 2 - 1,0000"},
        {3.5f, 5.0f,
         "\nКоэффициенты в работе: вход 1 - 1,0000, вход 2 - 1,0000"
         "\nВход 1 не откалиброван: коэффициент был бы 1,4286, допустимы от 0,75 до 1,25"},
        {1.2f, 8.0f,
         "\nКоэффициенты в работе: вход 1 - 1,0000, вход 2 - 1,0000"
         "\nВход 1 не откалиброван: эталон и показание входа должны быть не ниже 1,5 В"
         "\nВход 2 не откалиброван: коэффициент был бы 0,6250, допустимы от 0,75 до 1,25"},
    };
    for (const Case& c : cases) {
        // Both inputs start again from 1.0, which is then what a refused input shows as its
        // coefficient in use.
        rig.device->setCoefficient(1, {0x00, 0x00, 0x80, 0x3F});
        rig.device->setCoefficient(2, {0x00, 0x00, 0x80, 0x3F});
        calibrate("5,0", c.average1, c.average2);
        EXPECT_EQ(rig.window.QXLogger_CalibrButton.hint(), plain + c.lines) << c.average1;
        EXPECT_EQ(rig.window.QXLogger_FileName.fontColor(), recording);
    }
}

TEST(LoggerCalibrationWithoutLogger, WritesAndReadsNothing) {
    LoggerRig rig;
    rig.state().Logger_Average_CH1 = 4.8f;
    rig.window.QXLogger_CalibrButton.click();
    EXPECT_EQ(rig.sequence(), 0);
    EXPECT_EQ(rig.state().Logger_Coefficient_CH1, 0.0f);
}

TEST(LoggerCalibrationLocale, PointLocaleTakesItsInitialReference) {
    LoggerRig rig('.');
    rig.plugIn();
    EXPECT_EQ(rig.window.QXLogger_CalibrateEdit.text(), "5.0");
    rig.state().Logger_Average_CH1 = 4.8f;
    // The box's initial text is used unedited, so it has to be written with the locale's own
    // separator to parse: 5.0 / 4.8 again gives 0x3F855555.
    rig.window.QXLogger_CalibrButton.click();
    EXPECT_FALSE(rig.window.QXLogger_CalibrateEdit.textInvalid());
    EXPECT_EQ(rig.state().Logger_Coefficient_CH1, std::bit_cast<float>(0x3F855555u));
    rig.window.QXLogger_CalibrateEdit.setText("5,0");
    EXPECT_TRUE(rig.window.QXLogger_CalibrateEdit.textInvalid());
}

}  // namespace
}  // namespace vantrel::test
