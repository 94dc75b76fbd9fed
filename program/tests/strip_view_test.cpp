// The meter's strip chart as the user views it: held by "Пауза", read by the cursor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/fake_controls.h"
#include "link/fake_hid_device.h"
#include "link/identity.h"
#include "program/program.h"
#include "testsupport/manual_controller.h"
#include "testsupport/meter_answer.h"

namespace vantrel {
namespace {

using testing::ManualController;

using testing::MeterAnswer;

// Starts each test with the meter attached and its coefficient read finished, so that the answers
// given by poll become strip points from index 0.
class StripView : public ::testing::Test {
  protected:
    StripView() : program(window.controls(), window.services(), hid) {
        program.FormCreate();
        hid.arrive(meter);                     // no coefficient in its answers: 1.0
        // This tick must come before poll is used, or the first measurement answer would meet a
        // coefficient read still under way.
        window.QXFrequencyMeter_Timer.fire();  // answers the coefficient read's last frame
    }
    // One accepted answer per call: raw count 1000 + 10 n, the state bit on odd n.
    void poll(int from, int to) {
        // The range is half open, so poll(0, 40) followed by poll(40, 130) continues the count
        // without a gap. The answer is queued before the timer fires because the tick takes it: n
        // = 3 gives 1030 with state 1.
        for (int n = from; n < to; ++n) {
            meter->answers.push_back(MeterAnswer(1000 + 10 * n, n % 2 == 1));
            window.QXFrequencyMeter_Timer.fire();
        }
    }

    FakeWindow window;
    ManualController hid;
    Program program;
    // Declared last, yet ready in time: member initialisers run before the constructor body, where
    // the meter arrives.
    std::shared_ptr<FakeHidDevice> meter = std::make_shared<FakeHidDevice>(
        AcceptedManufacturers{}.first, ProductNamesOf(InstrumentKind::FreqMeter).current);
};

TEST_F(StripView, CursorShowsTimeFrequencyAndState) {
    window.Freq_Period_JvSpinEdit.setValue(200);
    poll(0, 10);
    ASSERT_EQ(window.AnalisatorChart.series(0).points.size(), 10u);
    struct Case {
        double x;
        std::vector<std::string> lines;
    };
    // The time is the point's index times the period: 3.3 reads point 3, so 3 * 200 = 600 ms.
    // Index 10 is one past the ten points, so it has a time but dashes for values. 150 is limited
    // to index 99, the last of a full strip: 99 * 200 = 19,800 ms.
    for (const Case& c : {Case{0.0, {"t = 0 мс", "F = 1000 Гц", "Состояние = 0"}},
                          Case{3.3, {"t = 600 мс", "F = 1030 Гц", "Состояние = 1"}},
                          Case{9.0, {"t = 1,800 с", "F = 1090 Гц", "Состояние = 1"}},
                          Case{10.0, {"t = 2,000 с", "F = —", "Состояние = —"}},
                          Case{150.0, {"t = 19,800 с", "F = —", "Состояние = —"}}}) {
        window.AnalisatorChart.moveMouse(c.x);
        EXPECT_EQ(window.AnalisatorChart.cursorLines, c.lines) << c.x;
    }
    window.AnalisatorChart.leaveMouse();
    EXPECT_FALSE(window.AnalisatorChart.cursorShown);
}

TEST_F(StripView, HoldKeepsTheStripWhileTheMeterGoesOn) {
    poll(0, 40);
    window.AnalisatorChart.toggleHold();
    EXPECT_TRUE(window.AnalisatorChart.shownHeld);
    const std::vector<double> shown = window.AnalisatorChart.series(0).points;
    poll(40, 130);  // the strip empties itself at 100 points while held
    EXPECT_EQ(window.AnalisatorChart.series(0).points, shown);
    EXPECT_EQ(window.QXFrequencyMeter_FreqEdit.text(), "2290") << "the readings go on";
    // Point 39 is read from the held copy, though the live strip has since been emptied: 39 * 50
    // ms = 1,950 s, 1000 + 390 = 1390, and 39 is odd, so the state is 1.
    window.AnalisatorChart.moveMouse(39.0);
    EXPECT_EQ(window.AnalisatorChart.cursorLines,
              (std::vector<std::string>{"t = 1,950 с", "F = 1390 Гц", "Состояние = 1"}));

    window.AnalisatorChart.toggleHold();
    EXPECT_FALSE(window.AnalisatorChart.shownHeld);
    // 130 answers: the 100th emptied the strip, 30 since.
    EXPECT_EQ(window.AnalisatorChart.series(0).points.size(), 30u);
    // The cursor was left at 39, beyond the 30 live points, so its lines must change on release
    // without a mouse move.
    EXPECT_EQ(window.AnalisatorChart.cursorLines,
              (std::vector<std::string>{"t = 1,950 с", "F = —", "Состояние = —"}))
        << "the resting cursor reads the released strip";
    // Point 0 is now answer n = 100, the first after the emptying: 1000 + 10 * 100 = 2000, with
    // state 0 as 100 is even.
    window.AnalisatorChart.moveMouse(0.0);
    EXPECT_EQ(window.AnalisatorChart.cursorLines,
              (std::vector<std::string>{"t = 0 мс", "F = 2000 Гц", "Состояние = 0"}));
}

TEST_F(StripView, TheTwoChartsAreHeldApart) {
    // No measurement has been polled yet, so this also covers holding an empty strip.
    window.AnalisatorChart.toggleHold();
    EXPECT_TRUE(program.strip().held());
    EXPECT_FALSE(program.oscilloscope().held());
    EXPECT_FALSE(window.QXLogger_OSC.shownHeld);
}

}  // namespace
}  // namespace vantrel
