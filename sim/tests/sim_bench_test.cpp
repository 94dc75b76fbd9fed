/*
 * Checks how the bench plugs and unplugs the simulated instruments and what it reports about them.
 * The fixture records each notification as text and keeps the device it named, so tests can
 * compare both order and identity. Transfers go through the Send and Fetch helpers, where an empty
 * Fetch result means a failed transfer. The last test does without the fixture because its bench
 * must be destroyed while a device lives on.
 */
#include "sim/sim_bench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/tests/sim_test_support.h"

namespace vantrel::sim {
namespace {

using testing::Fetch;
using testing::FrameOf;
using testing::RegisterFrame;
using testing::Send;

// A bench whose notifications are written down in order, "+" for arrival, "-" for removal.
class SimBenchTest : public ::testing::Test {
  protected:
    SimBenchTest() {
        bench.setArrivalHandler([this](const std::shared_ptr<HidDevice>& d) {
            events.push_back("+" + d->productString());
            devices.push_back(d);
        });
        bench.setRemovalHandler([this](const std::shared_ptr<HidDevice>& d) {
            events.push_back("-" + d->productString());
            devices.push_back(d);
        });
    }
    // Must stay above bench, which is constructed from it: members are built in declaration order.
    ManualClock clock;
    SimBench bench{clock, 9};
    std::vector<std::string> events;
    std::vector<std::shared_ptr<HidDevice>> devices;
};

TEST_F(SimBenchTest, NothingIsPluggedInAtFirst) {
    for (InstrumentKind k :
         {InstrumentKind::Logger, InstrumentKind::Generator, InstrumentKind::FreqMeter}) {
        EXPECT_FALSE(bench.plugged(k));
        EXPECT_FALSE(bench.instrument(k).openChannel()) << "unpowered";
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(SimBenchTest, PlugAndUnplugReportTheSameDevice) {
    bench.plugAll();
    EXPECT_TRUE(bench.unplug(InstrumentKind::Generator));
    EXPECT_EQ(events, (std::vector<std::string>{"+QXLogger", "+QXGenerator", "+QXFrequencyMeter",
                                                "-QXGenerator"}));
    // Entry 1 is the generator's arrival and entry 3 its removal. Comparing shared pointers shows
    // that it is one object, not an equal copy.
    EXPECT_EQ(devices[1], devices[3]);
    EXPECT_EQ(devices[1], bench.device(InstrumentKind::Generator));
    EXPECT_EQ(devices[1]->vendorId(), kInstrumentVendorId);
    EXPECT_EQ(devices[1]->productId(), kInstrumentProductId);
    EXPECT_EQ(devices[1]->manufacturerString(), AcceptedManufacturers{}.first);
}

TEST_F(SimBenchTest, PluggingTwiceOrUnpluggingAnAbsentOneChangesNothing) {
    EXPECT_FALSE(bench.unplug(InstrumentKind::Logger));
    EXPECT_TRUE(bench.plug(InstrumentKind::Logger));
    EXPECT_FALSE(bench.plug(InstrumentKind::Logger));
    EXPECT_EQ(events, (std::vector<std::string>{"+QXLogger"}));
}

TEST_F(SimBenchTest, UnpluggedInstrumentFailsEveryTransfer) {
    bench.plug(InstrumentKind::FreqMeter);
    SimFreqMeter& meter = bench.freqMeter();
    ASSERT_TRUE(meter.openChannel());
    bench.unplug(InstrumentKind::FreqMeter);
    EXPECT_FALSE(meter.channelOpen());
    EXPECT_FALSE(Send(meter, FrameOf({1, 1, 0, 0, 0, 0, 0})));
    EXPECT_FALSE(meter.openChannel());
}

TEST_F(SimBenchTest, ReplugIsAFreshStartThatKeepsTheCoefficients) {
    bench.plug(InstrumentKind::Logger);
    SimLogger& logger = bench.logger();
    logger.openChannel();
    // A new coefficient is 1.0f, bytes 00 00 80 3F from the lowest, so address 20 starts as 0 and
    // reading 0x40 later proves that the write was kept.
    Send(logger, RegisterFrame(6, 1, 20, 0x40));  // lowest byte of input 2's coefficient
    // Sets 8-bit and peak, so that the mode of 0 checked after the replug shows a real reset.
    Send(logger, FrameOf({2, 2, 0x06, 0, 0, 0, 0}));
    bench.unplug(InstrumentKind::Logger);
    bench.plug(InstrumentKind::Logger);
    EXPECT_FALSE(logger.channelOpen());
    logger.openChannel();
    // Equality needs a Fetch that succeeded and returned eight zero bytes; a failed one would be
    // empty and not match.
    EXPECT_EQ(Fetch(logger), CommandFrame{}) << "no answer before the first command";
    EXPECT_EQ(logger.mode(), 0);
    Send(logger, RegisterFrame(5, 3, 20));
    EXPECT_EQ(Fetch(logger)->at(4), 0x40);
}

TEST_F(SimBenchTest, RemovalOfAVanishedInstrumentComesBeforeItsNextArrival) {
    bench.plug(InstrumentKind::Logger);
    bench.logger().openChannel();
    // Opening the channel is not a transfer, so the Fetch below is the one that vanishes.
    bench.logger().vanishAtTransfer(1);
    EXPECT_FALSE(Fetch(bench.logger()).has_value());
    // The removal is only queued at this point; plug() delivers it before the new arrival.
    EXPECT_TRUE(bench.hasPending());
    bench.plug(InstrumentKind::Logger);
    EXPECT_FALSE(bench.hasPending());
    EXPECT_EQ(events, (std::vector<std::string>{"+QXLogger", "-QXLogger", "+QXLogger"}));
}

// The program may keep a device after the bench has gone: it must fail quietly, not call back.
TEST(SimBenchLifetime, DeviceOutlivingTheBenchFailsQuietly) {
    // Declared outside the block so that the clock outlives both the bench and the meter's last
    // transfers.
    ManualClock clock;
    std::shared_ptr<HidDevice> meter;
    {
        SimBench bench{clock, 1};
        bench.connectMeterToGeneratorOutput1();
        bench.plugAll();
        meter = bench.device(InstrumentKind::FreqMeter);
        meter->openChannel();
        Send(*meter, FrameOf({1, 1, 0, 0, 0, 0, 0}));
        // Counted from here, after the Send: the first Fetch below is transfer 1 and succeeds, the
        // second vanishes. The fault therefore strikes when the bench is already destroyed, which
        // is when a callback into it would be harmful.
        bench.freqMeter().vanishAtTransfer(2);
    }
    const std::optional<CommandFrame> answer = Fetch(*meter);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, FrameOf({1, 1, 0, 0, 0, 0, 0})) << "a generator that is gone: no signal";
    EXPECT_FALSE(Fetch(*meter).has_value()) << "vanished";
}

}  // namespace
}  // namespace vantrel::sim
