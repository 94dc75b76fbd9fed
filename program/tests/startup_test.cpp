/*
 * Runs the program against a fake window and a hand-driven device controller, from form creation
 * to the first attachments. The fixture creates the form before a test body starts; devices then
 * come by hid.arrive and go by hid.remove, and timers and clicks are raised by hand. The outcome
 * is read in three places: the window's controls, program.link(), and the frames, opens and gets
 * that the fake device counted. The last test instead builds two programs side by side, to compare
 * a form with and without the generator's lists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controls/fake_controls.h"
#include "link/fake_hid_device.h"
#include "program/program.h"
#include "testsupport/manual_controller.h"

namespace vantrel {
namespace {

using testing::ManualController;

class ProgramStart : public ::testing::Test {
  protected:
    // FormCreate runs in the constructor body, so a test starts with the form created and no
    // device arrived; one that needs an instrument calls hid.arrive itself.
    ProgramStart() : program(window.controls(), window.services(), hid) { program.FormCreate(); }

    // Every event a user or the event loop can raise, once each.
    void raiseEverything() {
        // The two polling timers are off while no instrument is attached, so they are switched on
        // here to raise ticks that would otherwise not come.
        for (FakeTimer* t : {&window.QXLogger_MainTimer, &window.QXFrequencyMeter_Timer,
                             &window.QXLogger_ValueTimer, &window.BeepTimer}) {
            t->setEnabled(true);
            t->fire();
        }
        for (FakeCheckBox* b : {&window.QXLogger_10bit, &window.QXLogger_8bit,
                                &window.QXLogger_Peak, &window.QXLogger_CH1, &window.QXLogger_CH2,
                                &window.FiltrMinMax, &window.QXGenerator_OUT1Value,
                                &window.QXGenerator_OUT2Value, &window.QXGenerator_OUT3Value}) {
            b->click();
        }
        for (FakeButton* b :
             {&window.Logger_Signal1_Type, &window.Logger_Signal2_Type,
              &window.QXLogger_CalibrButton, &window.QXFrequencyMeter_CalibrateButton}) {
            b->click();
        }
        window.QXGenerator_OUT1Type.choose(1);
        window.QXGenerator_OUT2Freq.type("12");
        window.AddrEdit.setText("5");
        window.OutDataEdit.setText("7");
        window.QXLogger_LevelEdit_CH1.setText("1");
        window.FiltrN.setValue(20);
        window.Logger_Period_JvSpinEdit.setValue(20);
        window.Freq_Period_JvSpinEdit.setValue(20);
        window.QXLogger_OSC.dblClick();
        window.AnalisatorChart.dblClick();
        // toggleHold flips the hold, so a test that calls raiseEverything twice moves the cursor
        // over charts that are held the first time and released the second.
        for (FakeChart* chart : {&window.QXLogger_OSC, &window.AnalisatorChart}) {
            chart->toggleHold();
            chart->moveMouse(10.0);
            chart->leaveMouse();
        }
    }

    // The order of these members matters: program is built from window and hid, so both must be
    // declared before it, which also makes them outlive it.
    FakeWindow window;
    ManualController hid;
    Program program;
};

TEST_F(ProgramStart, WindowComesUpWithEveryIndicatorRedAndPollingOff) {
    for (FakeLabel* l :
         {&window.QXLogger_Label, &window.QXGenerator_Label, &window.QXFrequencyMeter_Label}) {
        EXPECT_EQ(l->fontColor(), colors::Red);
    }
    // Polling waits for an attachment, while the value and beep timers run from the start.
    EXPECT_FALSE(window.QXLogger_MainTimer.enabled());
    EXPECT_FALSE(window.QXFrequencyMeter_Timer.enabled());
    EXPECT_TRUE(window.QXLogger_ValueTimer.enabled());
    EXPECT_TRUE(window.BeepTimer.enabled());
    EXPECT_EQ(window.QXLogger_FileName.caption(), "noname");
    EXPECT_EQ(window.QXFrequencyMeter_StartStop.caption(), "Старт");
}

TEST_F(ProgramStart, ControllerNotificationsReachDiscovery) {
    auto logger = std::make_shared<FakeHidDevice>(AcceptedManufacturers{}.first, "QXLogger");
    hid.arrive(logger);
    EXPECT_TRUE(program.link().IsAttached(InstrumentKind::Logger));
    EXPECT_EQ(window.QXLogger_Label.fontColor(), colors::Green);
    EXPECT_TRUE(window.QXLogger_MainTimer.enabled());
    hid.remove(logger);
    EXPECT_FALSE(program.link().IsAttached(InstrumentKind::Logger));
    EXPECT_EQ(window.QXLogger_Label.fontColor(), colors::Red);
}

TEST_F(ProgramStart, WithoutAnInstrumentNothingIsEverSent) {
    // A device that is not one of the instruments, plugged in while the user works the window.
    auto stranger = std::make_shared<FakeHidDevice>("Acme", "QXLogger");
    // The product name is the logger's and the manufacturer alone differs, so a matching product
    // name must not be enough to attach a device.
    hid.arrive(stranger);
    raiseEverything();
    raiseEverything();
    EXPECT_TRUE(stranger->sent.empty());
    EXPECT_EQ(stranger->gets, 0);
    EXPECT_EQ(stranger->opens, 0);
    // The sequence numbers are checked besides the sent frames: a frame that was built and then
    // dropped would leave the device's list empty but still use up a number.
    for (InstrumentKind k :
         {InstrumentKind::Logger, InstrumentKind::Generator, InstrumentKind::FreqMeter}) {
        EXPECT_FALSE(program.link().IsAttached(k));
        EXPECT_EQ(program.link().sequence(k), 0) << "no builder takes a number while absent";
    }
}

// A face that never shows the generator creates the window's form without the generator's
// lists: its frequency boxes stay empty, the logger's part of the form is the window's, and the
// generator, attached and retried once a second, is sent nothing, as a generator nobody touched.
TEST(ProgramStartWithoutGeneratorLists, LeavesOnlyTheFrequencyBoxesEmpty) {
    // Each program has its own window and controller, so the two share no state and a difference
    // between them comes from the generatorLists option.
    FakeWindow whole;
    FakeWindow without;
    ManualController wholeHid;
    ManualController withoutHid;
    Program wholeProgram(whole.controls(), whole.services(), wholeHid);
    Program withoutProgram(without.controls(), without.services(), withoutHid);
    wholeProgram.FormCreate();
    withoutProgram.FormCreate({.generatorLists = false});

    EXPECT_EQ(whole.QXGenerator_OUT1Freq.itemCount(), 1088);
    EXPECT_EQ(whole.QXGenerator_OUT2Freq.itemCount(), 764);
    EXPECT_EQ(without.QXGenerator_OUT1Freq.itemCount(), 0);
    EXPECT_EQ(without.QXGenerator_OUT2Freq.itemCount(), 0);
    EXPECT_EQ(withoutProgram.logger().state().Logger_FilterLength,
              wholeProgram.logger().state().Logger_FilterLength);
    // Pointers to members let one loop read the same control from both windows.
    for (FakeLabel FakeWindow::*readout : {&FakeWindow::QXLogger_VCH1, &FakeWindow::QXLogger_VCH2,
                                           &FakeWindow::QXFrequencyMeter_ResultLabel}) {
        EXPECT_EQ((without.*readout).caption(), (whole.*readout).caption());
        EXPECT_EQ((without.*readout).stale(), (whole.*readout).stale());
    }
    for (FakeEdit FakeWindow::*level :
         {&FakeWindow::QXLogger_LevelEdit_CH1, &FakeWindow::QXLogger_LevelEdit_CH2}) {
        EXPECT_EQ((without.*level).textColor(), (whole.*level).textColor());
    }

    auto generator = std::make_shared<FakeHidDevice>(AcceptedManufacturers{}.first, "QXGenerator");
    withoutHid.arrive(generator);
    // Two firings give the retry more than one chance to send; unlike in the test above, the
    // instrument is attached here, so silence is not due to its absence.
    without.BeepTimer.fire();
    without.BeepTimer.fire();
    EXPECT_TRUE(withoutProgram.link().IsAttached(InstrumentKind::Generator));
    EXPECT_TRUE(generator->sent.empty());
    EXPECT_EQ(withoutProgram.link().sequence(InstrumentKind::Generator), 0);
}

}  // namespace
}  // namespace vantrel
