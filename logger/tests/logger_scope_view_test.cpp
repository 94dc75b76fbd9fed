// The oscilloscope as the user views it on the whole program: the hold, the cursor readout and
// the full-scale warning of the readouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logger/full_scale.h"
#include "logger/logger_oscilloscope.h"
#include "logger/tests/logger_rig.h"
#include "texts/ui_text.h"

namespace vantrel::test {
namespace {

// 10-bit answers whose words are n and 1000 - n: a ramp on each trace.
CommandFrame Ramp(int n) {
    // The two words sum to 1000, so neither reaches the 10-bit full scale of 1023. For n = 300
    // they are 300 and 700, about 2.206 V and 5.148 V. Neighbouring answers differ, so a point
    // that slips onto a held screen shows up in a comparison.
    const int w1 = n % 1000, w2 = 1000 - n % 1000;
    return Measurement(24, static_cast<std::uint8_t>(w1), static_cast<std::uint8_t>(w1 >> 8),
                       static_cast<std::uint8_t>(w2), static_cast<std::uint8_t>(w2 >> 8));
}

// Two rigs get the same answers and only one is held. The reference shows what the held program
// must go on computing, and what its screen must show once released.
TEST(OscilloscopeHold, ScreenStaysWhileTracesSweepOnAndReleaseShowsTheCurrentOnes) {
    LoggerRig rig, reference;
    rig.plugIn();
    reference.plugIn();
    rig.window.Logger_Signal1_Type.click();  // an alarm on input 1: ">"
    reference.window.Logger_Signal1_Type.click();
    for (int n = 0; n < 300; ++n) {
        rig.poll(Ramp(n));
        reference.poll(Ramp(n));
    }
    rig.window.QXLogger_OSC.toggleHold();
    ASSERT_TRUE(rig.window.QXLogger_OSC.shownHeld);
    // Copies, not references: they must keep the 600 points of the first 300 answers for
    // comparison after the polls below.
    const std::vector<double> shown1 = rig.trace(1).points, shown2 = rig.trace(2).points;

    // 400 answers: the sweep starts over while held.
    for (int n = 300; n < 700; ++n) {
        rig.poll(Ramp(n));
        reference.poll(Ramp(n));
    }
    EXPECT_EQ(rig.trace(1).points, shown1);
    EXPECT_EQ(rig.trace(2).points, shown2);
    EXPECT_EQ(rig.trace(1).clears, 0);
    // Of the 400 answers, the first 200 fill the sweep from 600 to 1000 points. The answer for n =
    // 500 starts it over, and the 200 answers from there on leave 400 points. The window saw none
    // of this, hence its 0 clears above.
    EXPECT_EQ(rig.program.oscilloscope().series(kTraceInput2).count(), 400)
        << "the program's traces sweep on";
    // Everything but the screen goes on as before.
    EXPECT_EQ(rig.state().Logger_ReadoutText_CH1, reference.state().Logger_ReadoutText_CH1);
    EXPECT_EQ(rig.state().Logger_Average_CH2, reference.state().Logger_Average_CH2);
    EXPECT_EQ(rig.state().Logger_AlarmAbove_CH1, reference.state().Logger_AlarmAbove_CH1);
    EXPECT_EQ(rig.state().Logger_AlarmBelow_CH1, reference.state().Logger_AlarmBelow_CH1);
    // The caption takes the readout text when this timer fires, so both rigs need a tick before
    // their captions can be compared.
    rig.window.QXLogger_ValueTimer.fire();
    reference.window.QXLogger_ValueTimer.fire();
    EXPECT_EQ(rig.window.QXLogger_VCH1.caption(), reference.window.QXLogger_VCH1.caption());

    rig.window.QXLogger_OSC.toggleHold();
    EXPECT_FALSE(rig.window.QXLogger_OSC.shownHeld);
    EXPECT_EQ(rig.trace(1).points, reference.trace(1).points);
    EXPECT_EQ(rig.trace(2).points, reference.trace(2).points);
    // Equality right after the release could come from a single copy; one more answer shows that
    // new points reach the screen again.
    rig.poll(Ramp(700));
    reference.poll(Ramp(700));
    EXPECT_EQ(rig.trace(1).points, reference.trace(1).points);
}

TEST(OscilloscopeHold, DoubleClickWhileHeldShowsOnRelease) {
    LoggerRig rig;
    rig.plugIn();
    rig.poll(Ramp(5), 10);
    rig.window.QXLogger_OSC.toggleHold();
    // The clear empties the program's traces at once, but the held window keeps its 20 points from
    // ten answers. After the release it shows just the 2 points of the answer polled since the
    // clear.
    rig.window.QXLogger_OSC.dblClick();
    EXPECT_EQ(rig.trace(1).points.size(), 20u);
    rig.poll(Ramp(6));
    rig.window.QXLogger_OSC.toggleHold();
    EXPECT_EQ(rig.trace(1).points.size(), 2u);
    EXPECT_EQ(rig.marker(1).points.size(), 1000u) << "the markers stay";
}

struct CursorCase {
    const char* name;
    int period;     // ms
    int answers;    // accepted answers since the sweep started
    double mouseX;  // bottom-axis coordinate
    // The cursor's text in order: time, input 1, input 2.
    std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const CursorCase& c, std::ostream* os) {
    *os << c.name;
}

class CursorCases : public ::testing::TestWithParam<CursorCase> {};

// Answers with the words 512 (3.76575 V) and 256 (1.8828750 V).
TEST_P(CursorCases, TimeAndValuesUnderTheMouse) {
    const CursorCase& c = GetParam();
    LoggerRig rig;
    // The time line follows from this period, not from a running clock: poll fires the timer by
    // hand, and an answer's time is its index in the sweep times the period.
    rig.window.Logger_Period_JvSpinEdit.setValue(c.period);
    rig.plugIn();
    rig.poll(Measurement(24, 0x00, 0x02, 0x00, 0x01), c.answers);
    rig.window.QXLogger_OSC.moveMouse(c.mouseX);
    EXPECT_TRUE(rig.window.QXLogger_OSC.cursorShown);
    EXPECT_EQ(rig.window.QXLogger_OSC.cursorLines, c.lines);
    // The cursor line stays at the mouse even though the values come from the nearest point: at
    // 399.6 the values are those of point 400.
    EXPECT_EQ(rig.window.QXLogger_OSC.cursorX, c.mouseX);
}

// The mouse is rounded to the nearest point and kept within 0..999, and half that index, rounded
// down, is the answer. So 399.6 gives point 400, answer 200, and at 50 ms 10,000 s; 1000.0 gives
// point 999, answer 499, and at 1000 ms 499,000 s. Both points of an answer share one time. Where
// the sweep has no point yet, the time is still shown and the values are dashes.
INSTANTIATE_TEST_SUITE_P(
    Table, CursorCases,
    ::testing::Values(
        CursorCase{"BeforeTheFirstPoint", 50, 0, 0.0, {"t = 0 мс", "V1 = —", "V2 = —"}},
        CursorCase{"FirstPoint", 50, 1, 0.2, {"t = 0 мс", "V1 = 3,766 В", "V2 = 1,883 В"}},
        CursorCase{"SecondPointOfTheFirstAnswer",
                   50,
                   1,
                   1.0,
                   {"t = 0 мс", "V1 = 3,766 В", "V2 = 1,883 В"}},
        CursorCase{"PastTheLast", 50, 10, 20.0, {"t = 500 мс", "V1 = —", "V2 = —"}},
        CursorCase{"LastPoint10ms", 10, 10, 19.0, {"t = 90 мс", "V1 = 3,766 В", "V2 = 1,883 В"}},
        CursorCase{
            "TenMsAtTheRightEdge", 10, 500, 999.0, {"t = 4,990 с", "V1 = 3,766 В", "V2 = 1,883 В"}},
        CursorCase{
            "FiftyMsPastTheLastInSeconds", 50, 30, 640.0, {"t = 16,000 с", "V1 = —", "V2 = —"}},
        CursorCase{"FiftyMsNearestPoint",
                   50,
                   300,
                   399.6,
                   {"t = 10,000 с", "V1 = 3,766 В", "V2 = 1,883 В"}},
        CursorCase{"ASecondPeriod", 1000, 3, 4.0, {"t = 2,000 с", "V1 = 3,766 В", "V2 = 1,883 В"}},
        CursorCase{
            "ASecondPeriodRightEdgeEmpty", 1000, 3, 1000.0, {"t = 499,000 с", "V1 = —", "V2 = —"}},
        CursorCase{"LeftOfTheAxis", 1000, 3, -4.0, {"t = 0 мс", "V1 = 3,766 В", "V2 = 1,883 В"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OscilloscopeCursor, DecimalPointLocaleAndASingleInputMode) {
    LoggerRig rig('.');
    rig.plugIn();
    // 10-bit peak on input 2: input 1's trace runs at 0 V; words 400 and 600.
    rig.poll(Measurement(29, 0x90, 0x01, 0x58, 0x02), 2);
    // Point 3 is the second point of the second answer, hence 50 ms. In a peak mode the two points
    // are the answer's two words, so this one is 600 * 7.5315 / 1024 = 4.413 V.
    rig.window.QXLogger_OSC.moveMouse(3.0);
    EXPECT_EQ(rig.window.QXLogger_OSC.cursorLines,
              (std::vector<std::string>{"t = 50 мс", "V1 = 0.000 В", "V2 = 4.413 В"}));
}

TEST(OscilloscopeCursor, HeldScreenIsWhatTheCursorReadsAndLeavingHidesIt) {
    LoggerRig rig;
    rig.plugIn();
    rig.poll(Measurement(26, 128, 0, 64, 0), 2);  // 8-bit: 3.76575 V and 1.882875 V
    rig.window.QXLogger_OSC.toggleHold();
    rig.poll(Measurement(26, 255, 0, 0, 0), 3);
    // Point 5 belongs to the third answer. The program already has it, but the held screen ends at
    // point 3, so the cursor finds no values there until the release.
    rig.window.QXLogger_OSC.moveMouse(5.0);
    EXPECT_EQ(rig.window.QXLogger_OSC.cursorLines,
              (std::vector<std::string>{"t = 100 мс", "V1 = —", "V2 = —"}));
    rig.window.QXLogger_OSC.moveMouse(3.0);
    EXPECT_EQ(rig.window.QXLogger_OSC.cursorLines,
              (std::vector<std::string>{"t = 50 мс", "V1 = 3,766 В", "V2 = 1,883 В"}));
    rig.window.QXLogger_OSC.toggleHold();  // release: the resting cursor reads the new screen
    rig.window.QXLogger_OSC.moveMouse(5.0);
    EXPECT_EQ(rig.window.QXLogger_OSC.cursorLines,
              (std::vector<std::string>{"t = 100 мс", "V1 = 7,502 В", "V2 = 0,000 В"}));
    rig.window.QXLogger_OSC.leaveMouse();
    EXPECT_FALSE(rig.window.QXLogger_OSC.cursorShown);
    // Leaving hides the cursor and nothing else: five answers still make 10 points.
    EXPECT_EQ(rig.trace(1).points.size(), 10u);
}

struct FullScaleCase {
    const char* name;
    std::uint8_t status;
    std::array<std::uint8_t, 4> data;  // answer bytes 3..6
    // Whether each input's readout must carry the frame and the extra hint line after this answer.
    bool input1, input2;
};

void PrintTo(const FullScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class FullScaleCases : public ::testing::TestWithParam<FullScaleCase> {};

TEST_P(FullScaleCases, FrameAndHintOnAtTheTopCodeOffAtTheNextSampleBelow) {
    const FullScaleCase& c = GetParam();
    LoggerRig rig;
    rig.plugIn();
    // The plain hints are kept, since the warning adds a line to them and must later restore
    // exactly this text.
    const std::string hint1 = rig.window.QXLogger_VCH1.hint();
    const std::string hint2 = rig.window.QXLogger_VCH2.hint();
    ASSERT_EQ(hint1, "Текущее напряжение на входе №1");
    rig.poll(Measurement(c.status, c.data[0], c.data[1], c.data[2], c.data[3]));

    const auto frameOf = [](bool on, Color colour) {
        return on ? std::optional<Color>(colour) : std::nullopt;
    };
    EXPECT_EQ(rig.window.QXLogger_VCH1.frame, frameOf(c.input1, colors::Red));
    EXPECT_EQ(rig.window.QXLogger_VCH2.frame, frameOf(c.input2, colors::Lime));
    EXPECT_EQ(rig.window.QXLogger_VCH1.hint(),
              c.input1 ? hint1 + "\nвход на пределе измерения" : hint1);
    EXPECT_EQ(rig.window.QXLogger_VCH2.hint(),
              c.input2 ? hint2 + "\nвход на пределе измерения" : hint2);
    EXPECT_EQ(rig.window.QXLogger_VCH1.fontColor(), colors::Red) << "the text keeps its look";
    rig.window.QXLogger_ValueTimer.fire();
    EXPECT_EQ(rig.window.QXLogger_VCH1.caption(), rig.state().Logger_ReadoutText_CH1)
        << "and its text";

    // The same answer again changes nothing; a sample below full scale ends it.
    const int changes1 = rig.window.QXLogger_VCH1.frameChanges;
    rig.poll(Measurement(c.status, c.data[0], c.data[1], c.data[2], c.data[3]));
    EXPECT_EQ(rig.window.QXLogger_VCH1.frameChanges, changes1);
    // Code 16 for both inputs in the 8-bit modes and word 16 in the 10-bit ones, with 0 as the
    // second byte of an 8-bit pair: below full scale for every status in the table, so one such
    // answer must end any warning.
    rig.poll(Measurement(c.status, 0x10, 0x00, 0x10, 0x00));
    EXPECT_EQ(rig.window.QXLogger_VCH1.frame, std::nullopt);
    EXPECT_EQ(rig.window.QXLogger_VCH2.frame, std::nullopt);
    EXPECT_EQ(rig.window.QXLogger_VCH1.hint(), hint1);
    EXPECT_EQ(rig.window.QXLogger_VCH2.hint(), hint2);
}

// Full scale is code 255 in the 8-bit modes and any word from 1023 up in the 10-bit ones. Words
// are signed, so 0xFFFF is -1 and does not warn. Without peak, just the first byte of an 8-bit
// pair counts: {255, 0, 254, 255} leaves input 2 alone. With peak, either value of the pair is
// enough. In statuses 28 and 29 both words belong to one input.
INSTANTIATE_TEST_SUITE_P(
    Table, FullScaleCases,
    ::testing::Values(
        FullScaleCase{"EightBitInput1", 26, {255, 0, 254, 255}, true, false},
        FullScaleCase{"EightBitInput2", 26, {254, 255, 255, 0}, false, true},
        FullScaleCase{"EightBitBoth", 27, {255, 0, 255, 0}, true, true},
        FullScaleCase{"EightBitBelow", 26, {254, 255, 254, 255}, false, false},
        FullScaleCase{"EightBitPeakHighOfInput1", 30, {100, 255, 3, 4}, true, false},
        FullScaleCase{"EightBitPeakLowOfInput2", 30, {100, 101, 255, 4}, false, true},
        FullScaleCase{"TenBitInput1", 24, {0xFF, 0x03, 0xFE, 0x03}, true, false},
        FullScaleCase{"TenBitInput2", 24, {0xFE, 0x03, 0xFF, 0x03}, false, true},
        FullScaleCase{"TenBitBeyondTheRange", 24, {0x00, 0x04, 0xFF, 0x7F}, true, true},
        FullScaleCase{"TenBitNegativeIsNot", 24, {0xFF, 0xFF, 0x00, 0x80}, false, false},
        FullScaleCase{"TenBitIn8BitTermsIsNot", 24, {0xFF, 0x00, 0xFF, 0x00}, false, false},
        FullScaleCase{"TenBitPeakInput1Second", 28, {0x00, 0x01, 0xFF, 0x03}, true, false},
        FullScaleCase{"TenBitPeakInput2First", 29, {0xFF, 0x03, 0x00, 0x01}, false, true}),
    [](const auto& param) { return std::string(param.param.name); });

// Every text marked with its context, as a translation into another language would change it.
std::string Marked(std::string_view context, std::string_view source) {
    return "[" + std::string(context) + "]" + std::string(source);
}

TEST(FullScaleWarning, HintStaysInTheInterfacesLanguageOnAndAfterTheWarning) {
    // Set before the rig is built, so that the texts the window gets at its start pass through it
    // too.
    SetTextTranslator(&Marked);
    struct Restore {
        // The translator is global and would leak into later tests. A destructor resets it on an
        // early return as well, and since the rig is declared later, it is destroyed first.
        ~Restore() { SetTextTranslator(nullptr); }
    } restore;
    LoggerRig rig;
    rig.plugIn();
    const std::string shown = "[Window]Текущее напряжение на входе №1";
    rig.poll(Measurement(26, 255, 0, 0, 0));
    EXPECT_EQ(rig.window.QXLogger_VCH1.hint(), shown + "\n[Logger]вход на пределе измерения");
    rig.poll(Measurement(26, 0x10, 0x00, 0x10, 0x00));
    EXPECT_EQ(rig.window.QXLogger_VCH1.hint(), shown) << "not the layout's untranslated text";
}

TEST(FullScaleWarning, AnswerWithoutSamplesLeavesTheLook) {
    LoggerRig rig;
    rig.plugIn();
    rig.poll(Measurement(26, 255, 0, 0, 0));
    // Read as samples, these zeros would lie below full scale and end the warning. Status 2
    // carries none, so the frame from the answer before must stay.
    rig.poll(Measurement(2, 0, 0, 0, 0));  // no samples
    EXPECT_EQ(rig.window.QXLogger_VCH1.frame, std::optional<Color>(colors::Red));
}

}  // namespace
}  // namespace vantrel::test
