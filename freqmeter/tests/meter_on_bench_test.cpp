// The whole program on the simulated bench: the generator's output 1 feeds the meter's input,
// so a frequency chosen in the window comes back as the meter's reading.
#include <gtest/gtest.h>

#include "controls/fake_controls.h"
#include "program/program.h"
#include "sim/sim_bench.h"

namespace vantrel {
namespace {

class MeterOnBench : public ::testing::Test {
  protected:
    MeterOnBench() : program(window.controls(), window.services(), bench) {
        bench.connectMeterToGeneratorOutput1();
        program.FormCreate();
        bench.plugAll();
    }
    // Ticks until the meter's reading shows (the first tick after a coefficient exchange only
    // asks for a measurement).
    void poll() {
        window.QXFrequencyMeter_Timer.fire();
        window.QXFrequencyMeter_Timer.fire();
    }
    sim::ManualClock clock{1000};
    sim::SimBench bench{clock, 7};
    FakeWindow window;
    Program program;
};

TEST_F(MeterOnBench, ChosenChannelOneFrequencyIsMeasured) {
    window.QXGenerator_OUT1Freq.choose(256);  // prescaler 8, divider 32: 31 250 Hz
    poll();
    EXPECT_EQ(window.QXFrequencyMeter_FreqEdit.text(), "31250");
    EXPECT_EQ(window.QXFrequencyMeter_ResultLabel.caption(), "31,25 кГц");
    window.QXFrequencyMeter_PromEdit.setText("31000");
    window.QXFrequencyMeter_Timer.fire();
    EXPECT_EQ(window.QXFrequencyMeter_ResultLabel.caption(), "250 Гц");
}

TEST_F(MeterOnBench, CalibrationIsStoredInTheMeterAndApplied) {
    window.QXGenerator_OUT1Freq.choose(256);
    poll();
    window.QXFrequencyMeter_CalibrateEdit.setText("31000");
    window.QXFrequencyMeter_CalibrateButton.click();
    EXPECT_EQ(bench.freqMeter().coefficient(), 0.992f);
    EXPECT_EQ(program.freqMeter().state().FreqMeter_Coefficient, 0.992f);
    poll();
    // 31250 x 0.992f is 30999.9995: the edit truncates, the label rounds.
    EXPECT_EQ(window.QXFrequencyMeter_FreqEdit.text(), "30999");
    EXPECT_EQ(window.QXFrequencyMeter_ResultLabel.caption(), "31 кГц");
    // Plugged in again, the meter's stored coefficient is read at attachment.
    bench.unplug(InstrumentKind::FreqMeter);
    program.freqMeter().state().FreqMeter_Coefficient = 1.0f;
    bench.plug(InstrumentKind::FreqMeter);
    EXPECT_EQ(program.freqMeter().state().FreqMeter_Coefficient, 0.992f);
}

}  // namespace
}  // namespace vantrel
