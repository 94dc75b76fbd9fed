// The whole program without a toolkit on the simulated bench: the same Program the window runs,
// on fake controls, with the three models plugged in.
#include <gtest/gtest.h>

#include <string>

#include "controls/fake_controls.h"
#include "program/program.h"
#include "sim/sim_bench.h"
#include "sim/waveform.h"

namespace vantrel::sim {
namespace {

class SimProgram : public ::testing::Test {
  protected:
    SimProgram() : program(window.controls(), window.services(), bench) {
        bench.connectMeterToGeneratorOutput1();
        program.FormCreate();
    }
    ManualClock clock{1000};
    SimBench bench{clock, 2};
    FakeWindow window;
    Program program;
};

TEST_F(SimProgram, PluggingTheThreeModelsTurnsTheThreeIndicatorsGreen) {
    bench.plugAll();
    for (InstrumentKind k :
         {InstrumentKind::Logger, InstrumentKind::Generator, InstrumentKind::FreqMeter}) {
        EXPECT_EQ(program.link().device(k), bench.device(k));
    }
    EXPECT_EQ(window.QXLogger_Label.fontColor(), colors::Green);
    EXPECT_EQ(window.QXGenerator_Label.fontColor(), colors::Green);
    EXPECT_EQ(window.QXFrequencyMeter_Label.fontColor(), colors::Green);
    EXPECT_TRUE(window.QXLogger_MainTimer.enabled());
    EXPECT_TRUE(window.QXFrequencyMeter_Timer.enabled());

    bench.unplug(InstrumentKind::Logger);
    EXPECT_EQ(window.QXLogger_Label.fontColor(), colors::Red);
    EXPECT_FALSE(window.QXLogger_MainTimer.enabled());
}

// The demo's wiring: a frequency chosen for channel 1 reaches the meter's input.
TEST_F(SimProgram, ChannelOneFrequencyChosenInTheWindowReachesTheMeter) {
    bench.plugAll();
    window.QXGenerator_OUT1Freq.choose(256);  // prescaler 8, divider 32: 31 250 Hz
    EXPECT_EQ(bench.generator().outputFrequency(1), 31'250.0);
    EXPECT_EQ(bench.freqMeter().inputFrequency(), 31'250.0);
    window.QXGenerator_OUT1Type.choose(1);  // the PC's level instead
    EXPECT_EQ(bench.freqMeter().inputFrequency(), 0.0);
}

// A typed frequency finished with Enter reaches the output; after typing over the box, the
// switch back to "генератор" brings the output back from the PC's level.
TEST_F(SimProgram, TypedFrequencyAndTheSwitchBackToTheGeneratorReachTheMeter) {
    bench.plugAll();
    window.QXGenerator_OUT1Freq.type("1000");
    window.QXGenerator_OUT1Freq.enter();  // 999.27 Hz: prescaler 64, divider 128
    EXPECT_NEAR(bench.freqMeter().inputFrequency(), 16'500'000.0 / (2.0 * 64 * 129), 1e-6);
    window.QXGenerator_OUT1Type.choose(1);
    EXPECT_EQ(bench.freqMeter().inputFrequency(), 0.0);
    window.QXGenerator_OUT1Freq.type("abc");
    window.QXGenerator_OUT1Freq.enter();
    EXPECT_TRUE(window.QXGenerator_OUT1Freq.textInvalid());
    window.QXGenerator_OUT1Type.choose(0);
    EXPECT_NEAR(bench.freqMeter().inputFrequency(), 16'500'000.0 / (2.0 * 64 * 129), 1e-6);
    EXPECT_EQ(window.QXGenerator_OUT1Freq.text(), "9,99E+2");
}

// A level alarm on the bench: input 1 at 6 V above its 5 V level, type ">". Each beep tick
// beeps and turns V1's readout from shown to blanked or back; input 2 stays shown; once the
// input falls below the level the readout shows again and the beeps stop.
TEST_F(SimProgram, AnAlarmBlinksItsReadoutInStepWithTheBeeps) {
    bench.logger().setInput(1, Waveform::dc(6.0));
    bench.logger().setInput(2, Waveform::dc(1.0));
    bench.plugAll();
    window.Logger_Signal1_Type.click();  // ">"
    std::string blinks;
    for (int second = 0; second < 6; ++second) {
        if (second == 4) {
            bench.logger().setInput(1, Waveform::dc(4.0));
        }
        for (int tick = 0; tick < 20; ++tick) {
            clock.advance(50);
            window.QXLogger_MainTimer.fire();
        }
        window.BeepTimer.fire();
        blinks += window.QXLogger_VCH1.textBlanked() ? 'B' : 'S';
        EXPECT_FALSE(window.QXLogger_VCH2.textBlanked());
    }
    EXPECT_EQ(blinks, "BSBSSS");
    EXPECT_EQ(window.beeper.beeps, 4);
}

}  // namespace
}  // namespace vantrel::sim
