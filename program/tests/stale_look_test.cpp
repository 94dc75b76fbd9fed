// The stale look on the whole program: fake window, simulated bench, every device behind its
// bounded-wait worker. An instrument unplugged or wedged greys its panel's readouts without
// clearing them, a wedged one's indicator hint says that it does not answer, and the next fresh
// reading brings the readouts' colours back; the other instrument's panel stays live meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "controls/fake_controls.h"
#include "link/bounded_device_controller.h"
#include "program/program.h"
#include "sim/sim_bench.h"
#include "testsupport/temp_dir.h"

namespace vantrel {
namespace {

constexpr InstrumentKind kLogger = InstrumentKind::Logger;
constexpr InstrumentKind kMeter = InstrumentKind::FreqMeter;
// Long enough that a transfer that does not hang always finishes within it.
constexpr std::chrono::milliseconds kWait{200};
constexpr int kPeriodMs = 50;
// Enough polls for a new attachment to settle and show measurements.
constexpr int kSettleTicks = 12;

enum class Loss { Unplugged, Wedged };

struct Rig {
    Rig() {
        bench.logger().setInput(1, sim::Waveform::dc(2.5, 0.0));
        bench.logger().setInput(2, sim::Waveform::dc(1.5, 0.0));
        bench.freqMeter().setInputFrequency(1000.0);
        program.FormCreate();
        bench.plugAll();
    }

    void tick(int periods = 1) {
        for (int i = 0; i < periods; ++i) {
            clock.advance(kPeriodMs);
            window.QXLogger_MainTimer.fire();
            window.QXFrequencyMeter_Timer.fire();
            window.QXLogger_ValueTimer.fire();
        }
    }

    // The stale flags and texts of a kind's readouts.
    std::vector<bool> staleOf(InstrumentKind kind) {
        if (kind == kLogger) {
            return {window.QXLogger_VCH1.stale(), window.QXLogger_VCH2.stale()};
        }
        return {window.QXFrequencyMeter_ResultLabel.stale(),
                window.QXFrequencyMeter_FreqEdit.stale()};
    }
    std::vector<std::string> TextsOf(InstrumentKind kind) {
        if (kind == kLogger) {
            return {window.QXLogger_VCH1.caption(), window.QXLogger_VCH2.caption()};
        }
        return {window.QXFrequencyMeter_ResultLabel.caption(),
                window.QXFrequencyMeter_FreqEdit.text()};
    }
    FakeLabel& indicatorOf(InstrumentKind kind) {
        return kind == kLogger ? window.QXLogger_Label : window.QXFrequencyMeter_Label;
    }

    // The instrument unplugged, or wedged at its next transfer until released.
    void lose(InstrumentKind kind, Loss loss) {
        if (loss == Loss::Unplugged) {
            bench.unplug(kind);
        } else {
            bench.instrument(kind).hangAtTransfer(1);
        }
    }
    // Plugged in again, or released (its stuck transfer over).
    void restore(InstrumentKind kind, Loss loss) {
        if (loss == Loss::Unplugged) {
            bench.plug(kind);
        } else {
            bench.instrument(kind).release();
            devices.wrapperOf(bench.instrument(kind))->waitIdle();
        }
    }

    FakeWindow window;
    sim::ManualClock clock{1000};
    sim::SimBench bench{clock, 11};
    BoundedDeviceController devices{bench, kWait};
    Program program{window.controls(), window.services(), devices};
};

struct LossCase {
    const char* name;
    InstrumentKind kind;
    Loss loss;
};

class StaleLook : public ::testing::TestWithParam<LossCase> {};

TEST_P(StaleLook, GreysTheLastReadingsUntilAFreshOne) {
    const LossCase c = GetParam();
    const InstrumentKind other = c.kind == kLogger ? kMeter : kLogger;
    Rig r;
    const std::string plainHint = r.indicatorOf(c.kind).hint();
    r.tick(kSettleTicks);
    ASSERT_EQ(r.staleOf(c.kind), (std::vector<bool>{false, false}));
    const std::vector<std::string> shown = r.TextsOf(c.kind);
    for (const std::string& text : shown) {
        ASSERT_FALSE(text.empty());
    }

    sim::SimInstrument& model = r.bench.instrument(c.kind);
    r.lose(c.kind, c.loss);
    r.tick(3);

    EXPECT_EQ(r.staleOf(c.kind), (std::vector<bool>{true, true}));
    EXPECT_EQ(r.TextsOf(c.kind), shown) << "greyed, not cleared";
    EXPECT_EQ(r.staleOf(other), (std::vector<bool>{false, false}));
    if (c.loss == Loss::Wedged) {
        EXPECT_EQ(r.indicatorOf(c.kind).hint(), plainHint + "\n" + kNotAnsweringHint);
        EXPECT_EQ(r.indicatorOf(c.kind).fontColor(), colors::Green) << "still attached";
        EXPECT_EQ(model.hanging(), 1);
    } else {
        EXPECT_EQ(r.indicatorOf(c.kind).hint(), plainHint);
        EXPECT_EQ(r.indicatorOf(c.kind).fontColor(), colors::Red);
    }
    EXPECT_EQ(r.indicatorOf(other).hint().find(kNotAnsweringHint), std::string::npos);

    r.restore(c.kind, c.loss);
    r.tick(1);
    EXPECT_EQ(r.indicatorOf(c.kind).hint(), plainHint) << "it answers again";
    r.tick(kSettleTicks);
    EXPECT_EQ(r.staleOf(c.kind), (std::vector<bool>{false, false}));
    EXPECT_EQ(r.indicatorOf(c.kind).fontColor(), colors::Green);
}

// The record label follows the same loss: amber while the instrument is unplugged or wedged
// (no lines come), the other session's label green, green again with the next line.
TEST_P(StaleLook, TheRecordLabelIsAmberWhileNoLinesCome) {
    const LossCase c = GetParam();
    testing::TempDir dir(testing::TempDir::Enter::Yes);
    Rig r;
    r.window.QXLogger_StartStop.click();
    r.window.QXFrequencyMeter_StartStop.click();
    FakeLabel& label =
        c.kind == kLogger ? r.window.QXLogger_FileName : r.window.QXFrequencyMeter_FileName;
    FakeLabel& otherLabel =
        c.kind == kLogger ? r.window.QXFrequencyMeter_FileName : r.window.QXLogger_FileName;
    r.tick(kSettleTicks);
    ASSERT_EQ(label.fontColor(), colors::Green);

    r.lose(c.kind, c.loss);
    r.tick(3);
    EXPECT_EQ(label.fontColor(), colors::Amber);
    EXPECT_EQ(otherLabel.fontColor(), colors::Green);
    EXPECT_EQ(r.window.QXLogger_StartStop.caption(), "Стоп");

    r.restore(c.kind, c.loss);
    r.tick(kSettleTicks);
    EXPECT_EQ(label.fontColor(), colors::Green);
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleLook,
                         ::testing::Values(LossCase{"LoggerUnplugged", kLogger, Loss::Unplugged},
                                           LossCase{"LoggerWedged", kLogger, Loss::Wedged},
                                           LossCase{"MeterUnplugged", kMeter, Loss::Unplugged},
                                           LossCase{"MeterWedged", kMeter, Loss::Wedged}),
                         [](const ::testing::TestParamInfo<LossCase>& p) { return p.param.name; });

// A wedged generator has no readouts, but its indicator says that it does not answer.
TEST(StaleLookGenerator, AWedgedGeneratorsIndicatorSaysItDoesNotAnswer) {
    Rig r;
    const std::string plainHint = r.window.QXGenerator_Label.hint();
    r.bench.generator().hangAtTransfer(1);
    r.window.QXGenerator_OUT3Value.setChecked(!r.window.QXGenerator_OUT3Value.checked());
    EXPECT_EQ(r.window.QXGenerator_Label.hint(), plainHint + "\n" + kNotAnsweringHint);
    r.bench.generator().release();
    r.devices.wrapperOf(r.bench.generator())->waitIdle();
    r.window.QXGenerator_OUT3Value.setChecked(!r.window.QXGenerator_OUT3Value.checked());
    EXPECT_EQ(r.window.QXGenerator_Label.hint(), plainHint);
}

}  // namespace
}  // namespace vantrel
