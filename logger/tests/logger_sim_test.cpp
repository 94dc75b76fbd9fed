// The logger on the whole program and the simulated bench, driven by a fake clock: the polling,
// readout and beep timers fire as their intervals come round.
#include <gtest/gtest.h>

#include <cstdint>

#include "controls/fake_controls.h"
#include "program/program.h"
#include "sim/sim_bench.h"

namespace vantrel {
namespace {

class LoggerOnTheBench : public ::testing::Test {
  protected:
    LoggerOnTheBench() : program(window.controls(), window.services(), bench) {
        program.FormCreate();
    }

    // Runs the window's timers for `ms` milliseconds of the fake clock.
    void run(int ms) {
        for (int i = 0; i < ms; ++i) {
            clock.advance(1);
            ++now;
            for (FakeTimer* t :
                 {&window.QXLogger_MainTimer, &window.QXLogger_ValueTimer, &window.BeepTimer}) {
                if (t->interval() > 0 && now % t->interval() == 0) {
                    t->fire();
                }
            }
        }
    }

    sim::ManualClock clock{0};
    std::int64_t now = 0;
    sim::SimBench bench{clock, 11};
    FakeWindow window;
    Program program;
};

TEST_F(LoggerOnTheBench, VoltmeterShowsBothInputsTwiceASecond) {
    // 3.0 V is code 408 at 10 bits (3.00083 V), 6.0 V code 816 (6.00166 V).
    bench.logger().setInput(1, sim::Waveform::dc(3.0, 0.0));
    bench.logger().setInput(2, sim::Waveform::dc(6.0, 0.0));
    bench.plug(InstrumentKind::Logger);
    run(1000);
    EXPECT_EQ(window.QXLogger_VCH1.caption(), "V1 = 3,001 В");
    EXPECT_EQ(window.QXLogger_VCH2.caption(), "V2 = 6,002 В");
    EXPECT_TRUE(window.QXLogger_10bit.checked());
    EXPECT_TRUE(window.QXLogger_CH1.checked());
    // About 20 polls a second, two points per trace and poll.
    EXPECT_GE(window.QXLogger_OSC.series(1).count(), 30);
    EXPECT_EQ(window.QXLogger_OSC.series(0).count(), window.QXLogger_OSC.series(1).count());
}

TEST_F(LoggerOnTheBench, EightBitBoxSettlesTheModeWithTheInstrument) {
    bench.logger().setInput(1, sim::Waveform::dc(3.0, 0.0));
    bench.plug(InstrumentKind::Logger);
    run(500);
    window.QXLogger_8bit.click();
    run(1000);
    EXPECT_EQ(bench.logger().mode(), 2);
    EXPECT_TRUE(window.QXLogger_8bit.checked());
    EXPECT_FALSE(window.QXLogger_10bit.checked());
    EXPECT_EQ(window.QXLogger_CSR.caption(), "CSR = 2");
    EXPECT_EQ(window.QXLogger_VCH1.caption(), "V1 = 3,00 В");  // code 102: 3.00066 V
    EXPECT_TRUE(bench.logger().measuring());
}

TEST_F(LoggerOnTheBench, CalibrationMakesTheReadingMatchTheReference) {
    // 4.8 V reads 4.80282 V (code 653); against 5.0 V the quotient 1.04106 is stored.
    bench.logger().setInput(1, sim::Waveform::dc(4.8, 0.0));
    bench.logger().setInput(2, sim::Waveform::dc(1.0, 0.0));
    bench.plug(InstrumentKind::Logger);
    run(1000);
    ASSERT_EQ(window.QXLogger_VCH1.caption(), "V1 = 4,803 В");
    window.QXLogger_CalibrButton.click();
    EXPECT_NEAR(bench.logger().coefficient(1), 5.0 / (653 * 7.5315 / 1024), 1e-6);
    EXPECT_EQ(bench.logger().coefficient(2), 1.0f) << "1.0 V is too low to calibrate";
    EXPECT_EQ(program.logger().state().Logger_Coefficient_CH1, bench.logger().coefficient(1));
    run(1000);
    EXPECT_EQ(window.QXLogger_VCH1.caption(), "V1 = 5,000 В");

    // A new attachment reads the stored coefficient again.
    bench.unplug(InstrumentKind::Logger);
    program.logger().state().Logger_Coefficient_CH1 = 0.0f;
    bench.plug(InstrumentKind::Logger);
    EXPECT_EQ(program.logger().state().Logger_Coefficient_CH1, bench.logger().coefficient(1));
}

TEST_F(LoggerOnTheBench, AboveAlarmBeepsOnceASecondWhileTheSignalStaysAbove) {
    bench.logger().setInput(1, sim::Waveform::dc(6.0, 0.0));
    window.Logger_Signal1_Type.click();  // ">"
    bench.plug(InstrumentKind::Logger);
    run(3000);
    EXPECT_EQ(window.beeper.beeps, 3);
    bench.logger().setInput(1, sim::Waveform::dc(4.0, 0.0));
    run(3000);
    EXPECT_EQ(window.beeper.beeps, 3) << "below the level: quiet";
}

TEST_F(LoggerOnTheBench, PeakModeOnInputTwoShowsOnlyInputTwo) {
    bench.logger().setInput(1, sim::Waveform::dc(2.0, 0.0));
    bench.logger().setInput(2, sim::Waveform::square(4.0, 1.0, 10.0, 0.0));
    bench.plug(InstrumentKind::Logger);
    run(500);
    window.QXLogger_Peak.click();
    window.QXLogger_CH2.click();
    run(2000);
    EXPECT_EQ(bench.logger().mode(), 5);
    EXPECT_EQ(window.QXLogger_VCH1.caption(), "V1 = NA");
    // The peak detector holds 3 V and 5 V (codes 408 and 680) in every 50 ms window: the
    // mean, code 544, is 4.0011 V.
    EXPECT_EQ(window.QXLogger_VCH2.caption(), "V2 = 4,001 В");
}

}  // namespace
}  // namespace vantrel
