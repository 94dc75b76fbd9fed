// The real discovery, attachments and link on the simulated bench: the models pass the identity
// test, are told apart by their product strings, and answer the polling protocol as the program
// expects.
#include <gtest/gtest.h>

#include "controls/fake_controls.h"
#include "link/discovery.h"
#include "link/link.h"
#include "program/instrument_attachments.h"
#include "sim/sim_bench.h"

namespace vantrel::sim {
namespace {

class SimDiscovery : public ::testing::Test {
  protected:
    SimDiscovery()
        : attachments(link, {KindAttachment{&loggerLabel, &loggerTimer, [this] { ++loggerReads; }},
                             KindAttachment{&generatorLabel, nullptr, {}},
                             KindAttachment{&meterLabel, &meterTimer, [this] { ++meterReads; }}}) {
        for (FakeLabel* l : {&loggerLabel, &generatorLabel, &meterLabel}) {
            l->setLayoutColor(colors::Red);
        }
        bench.setArrivalHandler([this](const auto& d) { discovery.OnUSBConnect(d); });
        bench.setRemovalHandler([this](const auto& d) { discovery.OnUSBDisсonnect(d); });
    }

    ManualClock clock{1000};
    SimBench bench{clock, 5};
    Link link;
    FakeLabel loggerLabel, generatorLabel, meterLabel;
    FakeTimer loggerTimer, meterTimer;
    int loggerReads = 0, meterReads = 0;
    InstrumentAttachments attachments;
    // Wired as Program wires them (it does more on a removal: the readouts and the sessions).
    Discovery discovery{link,
                        {[this](InstrumentKind k) { attachments.attached(k); },
                         [this](InstrumentKind k) { attachments.removed(k); }}};
};

TEST_F(SimDiscovery, PluggingTheThreeModelsAttachesAllThreeKinds) {
    bench.plugAll();
    for (InstrumentKind k :
         {InstrumentKind::Logger, InstrumentKind::Generator, InstrumentKind::FreqMeter}) {
        EXPECT_EQ(link.device(k), bench.device(k));
        EXPECT_TRUE(bench.instrument(k).channelOpen());
    }
    EXPECT_EQ(loggerLabel.fontColor(), colors::Green);
    EXPECT_EQ(generatorLabel.fontColor(), colors::Green);
    EXPECT_EQ(meterLabel.fontColor(), colors::Green);
    EXPECT_TRUE(loggerTimer.enabled());
    EXPECT_TRUE(meterTimer.enabled());
    EXPECT_EQ(loggerReads, 1);
    EXPECT_EQ(meterReads, 1);
}

TEST_F(SimDiscovery, UnpluggingDetachesOnlyThatKind) {
    bench.plugAll();
    bench.unplug(InstrumentKind::FreqMeter);
    EXPECT_FALSE(link.IsAttached(InstrumentKind::FreqMeter));
    EXPECT_EQ(meterLabel.fontColor(), colors::Red);
    EXPECT_FALSE(meterTimer.enabled());
    EXPECT_TRUE(link.IsAttached(InstrumentKind::Logger));
    EXPECT_TRUE(loggerTimer.enabled());
}

TEST_F(SimDiscovery, ModelThatRefusesItsChannelStaysDetached) {
    bench.logger().setRefuseOpen(true);
    bench.plug(InstrumentKind::Logger);
    EXPECT_FALSE(link.IsAttached(InstrumentKind::Logger));
    EXPECT_EQ(loggerLabel.fontColor(), colors::Red);
}

TEST_F(SimDiscovery, VanishingDuringAPollDetachesOnceTheRemovalIsDelivered) {
    bench.plugAll();
    bench.logger().vanishAtTransfer(1);
    CommandFrame answer{};
    EXPECT_FALSE(link.ReadFrame(InstrumentKind::Logger, answer));
    EXPECT_TRUE(link.IsAttached(InstrumentKind::Logger)) << "not yet delivered";
    bench.runPending();
    EXPECT_FALSE(link.IsAttached(InstrumentKind::Logger));
    EXPECT_EQ(loggerLabel.fontColor(), colors::Red);
    EXPECT_FALSE(loggerTimer.enabled());
}

// The polling tick's road through the link: the first read finds no measurement, the command-1
// request built over it asks for one, and every later read is a current measurement answer.
TEST_F(SimDiscovery, PollingThroughTheLinkGetsCurrentMeasurements) {
    bench.freqMeter().setInputFrequency(1000);
    bench.plugAll();
    CommandFrame frame{};
    ASSERT_TRUE(link.ReadFrame(InstrumentKind::FreqMeter, frame));
    EXPECT_FALSE(CheckAnswer(frame));
    link.RequestMeasurement(InstrumentKind::FreqMeter, frame);
    ASSERT_TRUE(link.ReadFrame(InstrumentKind::FreqMeter, frame));
    EXPECT_EQ(frame, (CommandFrame{0x01, 0x01, 0x01, 0xE8, 0x03, 0x00, 0x00, 0x13}));
    bench.freqMeter().setInputFrequency(1001);
    ASSERT_TRUE(link.ReadFrame(InstrumentKind::FreqMeter, frame));
    EXPECT_EQ(frame[3], 0xE9);
}

}  // namespace
}  // namespace vantrel::sim
