// The generator's settings as the window shows them: a choice shows as applied only once its
// frame reached the generator. A choice made while the generator is absent, refuses it or does
// not answer keeps the "not applied" look (grey, with the reason in the boxes' hints) and is sent
// when the generator is plugged in or on the once-a-second retry; a generator nobody touched gets
// nothing, at start or at attachment.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "controls/fake_controls.h"
#include "generator/generator.h"
#include "link/bounded_device_controller.h"
#include "program/program.h"
#include "sim/sim_bench.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

constexpr int kChoice = 256;            // channel 1: prescaler 8, divider 32
constexpr double kChoiceHz = 31'250.0;  // what that item puts on output 1

bool Says(const FakeComboBox& box, const char* why) {
    return box.hint().find(why) != std::string::npos;
}

// What channel 1's boxes show: applied (not grey, plain hint) or not, with which reason.
void ExpectLook(const FakeWindow& w, const char* why) {
    for (const FakeComboBox* box : {&w.QXGenerator_OUT1Type, &w.QXGenerator_OUT1Freq}) {
        EXPECT_EQ(box->stale(), why != nullptr);
        for (const char* line :
             {kNotAppliedYetHint, kNotAppliedAbsentHint, kNotAppliedFailedHint}) {
            EXPECT_EQ(Says(*box, line), why == line) << line;
        }
    }
}

class GeneratorDelivery : public ::testing::Test {
  protected:
    GeneratorDelivery() { program.FormCreate(); }
    sim::SimGenerator& generator() { return bench.generator(); }

    sim::ManualClock clock{1000};
    sim::SimBench bench{clock, 3};
    FakeWindow window;
    Program program{window.controls(), window.services(), bench};
};

TEST_F(GeneratorDelivery, AnUntouchedGeneratorGetsNothingAndItsChannelsShowNotApplied) {
    ExpectLook(window, kNotAppliedYetHint);
    bench.plug(InstrumentKind::Generator);
    window.BeepTimer.fire();
    EXPECT_EQ(generator().framesReceived(), 0u);
    ExpectLook(window, kNotAppliedYetHint);
    EXPECT_TRUE(window.QXGenerator_OUT2Freq.stale());
}

TEST_F(GeneratorDelivery, AChoiceMadeWhileAbsentIsSentAtAttachment) {
    window.QXGenerator_OUT1Freq.choose(kChoice);
    ExpectLook(window, kNotAppliedAbsentHint);
    bench.plug(InstrumentKind::Generator);
    EXPECT_EQ(generator().framesReceived(), 1u);
    EXPECT_EQ(generator().outputFrequency(1), kChoiceHz);
    ExpectLook(window, nullptr);
    // Channel 2 was never chosen: it still shows that the generator does not have it.
    EXPECT_TRUE(window.QXGenerator_OUT2Freq.stale());

    // Unplugged, the generator's state is unknown; plugged again, nothing is sent unasked.
    bench.unplug(InstrumentKind::Generator);
    ExpectLook(window, kNotAppliedYetHint);
    bench.plug(InstrumentKind::Generator);
    window.BeepTimer.fire();
    EXPECT_EQ(generator().framesReceived(), 1u);
    ExpectLook(window, kNotAppliedYetHint);
}

// The choices made while absent go out in the order they were made, the levels with them.
TEST_F(GeneratorDelivery, BothChannelsAndTheLevelsGoOutInTheOrderChosen) {
    window.QXGenerator_OUT2Freq.choose(3);
    window.QXGenerator_OUT1Freq.choose(kChoice);
    window.QXGenerator_OUT3Value.click();
    bench.plug(InstrumentKind::Generator);
    EXPECT_EQ(generator().framesReceived(), 2u);
    const CommandFrame last = generator().lastReceived();
    EXPECT_EQ(last[2] & 0x20, 0);     // channel 1's setting last
    EXPECT_EQ(last[2] & 0x10, 0x10);  // output 3 HIGH
    EXPECT_FALSE(window.QXGenerator_OUT1Freq.stale());
    EXPECT_FALSE(window.QXGenerator_OUT2Freq.stale());
    window.BeepTimer.fire();
    EXPECT_EQ(generator().framesReceived(), 2u);  // nothing waits any more
}

// A generator that refuses the frame: not applied until a retry gets through; one try a
// second, however often it refuses.
TEST_F(GeneratorDelivery, ARefusedChoiceIsTriedOnceASecondUntilItIsDelivered) {
    bench.plug(InstrumentKind::Generator);
    generator().failTransfer(1);
    generator().failTransfer(2);
    window.QXGenerator_OUT1Freq.choose(kChoice);
    ExpectLook(window, kNotAppliedFailedHint);
    EXPECT_EQ(generator().outputFrequency(1), 0.0);

    const std::uint64_t before = generator().transferCount();
    window.BeepTimer.fire();  // refused again
    EXPECT_EQ(generator().transferCount(), before + 1);
    ExpectLook(window, kNotAppliedFailedHint);
    window.QXLogger_MainTimer.fire();  // no other timer tries it
    window.QXFrequencyMeter_Timer.fire();
    EXPECT_EQ(generator().transferCount(), before + 1);

    window.BeepTimer.fire();
    EXPECT_EQ(generator().outputFrequency(1), kChoiceHz);
    ExpectLook(window, nullptr);
}

// A generator whose transfer hangs, behind the bounded wait: the choice fails at once while the
// hang lasts and is delivered by the first retry after it.
TEST(GeneratorDeliveryWedged, AChoiceMadeWhileWedgedIsDeliveredAfterRecovery) {
    sim::ManualClock clock{1000};
    sim::SimBench bench{clock, 5};
    BoundedDeviceController devices{bench, 50ms};
    FakeWindow window;
    Program program{window.controls(), window.services(), devices};
    program.FormCreate();
    bench.plug(InstrumentKind::Generator);
    sim::SimGenerator& generator = bench.generator();

    generator.hangAtTransfer(1, 300ms);
    window.QXGenerator_OUT1Freq.choose(kChoice);
    ExpectLook(window, kNotAppliedFailedHint);
    window.BeepTimer.fire();  // still stuck: fails at once, reaches nothing
    ExpectLook(window, kNotAppliedFailedHint);
    EXPECT_EQ(generator.outputFrequency(1), 0.0);

    for (int i = 0; i < 200 && generator.hanging() > 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(generator.hanging(), 0);
    // The stuck call's end is seen by the worker a moment later; a few retries at most.
    for (int i = 0; i < 50 && window.QXGenerator_OUT1Freq.stale(); ++i) {
        std::this_thread::sleep_for(10ms);
        window.BeepTimer.fire();
    }
    EXPECT_EQ(generator.outputFrequency(1), kChoiceHz);
    ExpectLook(window, nullptr);
}

}  // namespace
}  // namespace vantrel
