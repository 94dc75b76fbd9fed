// Fault injection, the same on every model: each case runs on the logger, the generator and
// the frequency meter, plugged into a bench whose removal notifications are recorded.
#include <gtest/gtest.h>

#include <vector>

#include "link/link.h"
#include "sim/sim_bench.h"
#include "sim/tests/sim_test_support.h"

namespace vantrel {
// How a test name shows the model it runs on.
static void PrintTo(InstrumentKind kind, std::ostream* os) {
    *os << productNames(kind).current;
}
}  // namespace vantrel

namespace vantrel::sim {
namespace {

using testing::fetch;
using testing::frameOf;
using testing::send;

class SimFaults : public ::testing::TestWithParam<InstrumentKind> {
  protected:
    SimFaults() {
        bench.setRemovalHandler(
            [this](const std::shared_ptr<HidDevice>& d) { removed.push_back(d); });
        bench.setPendingHook([this] { ++hookCalls; });
        bench.plug(GetParam());
        model().openChannel();
    }
    SimInstrument& model() { return bench.instrument(GetParam()); }
    // A frame that every model echoes: a code none of them knows.
    static CommandFrame probe(std::uint8_t sequence) {
        return frameOf({0x07, sequence, 0x01, 0x02, 0x03, 0x04, 0x05});
    }

    ManualClock clock;
    SimBench bench{clock, 3};
    std::vector<std::shared_ptr<HidDevice>> removed;
    int hookCalls = 0;
};

TEST_P(SimFaults, FailedTransferReachesNothingAndTheNextOneWorks) {
    model().failTransfer(2);
    EXPECT_TRUE(send(model(), probe(1)));   // transfer 1
    EXPECT_FALSE(send(model(), probe(2)));  // transfer 2
    EXPECT_EQ(model().framesReceived(), 1u);
    EXPECT_EQ(fetch(model()), probe(1)) << "transfer 3 answers the frame that did arrive";
    EXPECT_EQ(model().transferCount(), 3u);
}

TEST_P(SimFaults, FailedGetWritesNothing) {
    send(model(), probe(1));
    model().failTransfer(1);
    HidFeatureReport report{};
    report[4] = 0x5A;
    EXPECT_FALSE(model().getFeatureReport(report));
    EXPECT_EQ(report, (HidFeatureReport{0, 0, 0, 0, 0x5A, 0, 0, 0, 0}));
}

TEST_P(SimFaults, ThrowingTransferThrowsOnceAndTheLinkTurnsItIntoFalse) {
    model().throwAtTransfer(1);
    EXPECT_THROW(send(model(), probe(1)), TransferError);
    EXPECT_TRUE(send(model(), probe(2)));

    Link link;
    link.attach(GetParam(), bench.device(GetParam()));
    model().throwAtTransfer(1);
    CommandFrame answer{};
    answer.fill(0x77);
    EXPECT_FALSE(link.ReadFrame(GetParam(), answer));
    EXPECT_EQ(answer, CommandFrame{});
}

TEST_P(SimFaults, RefusedChannelFailsEveryTransfer) {
    model().closeChannel();
    model().setRefuseOpen(true);
    EXPECT_FALSE(model().openChannel());
    EXPECT_FALSE(send(model(), probe(1)));
    EXPECT_FALSE(fetch(model()).has_value());
    model().setRefuseOpen(false);
    EXPECT_TRUE(model().openChannel());
    EXPECT_TRUE(send(model(), probe(2)));
}

TEST_P(SimFaults, ClosedChannelFailsEveryTransfer) {
    model().closeChannel();
    EXPECT_FALSE(send(model(), probe(1)));
    EXPECT_FALSE(fetch(model()).has_value());
    EXPECT_EQ(model().framesReceived(), 0u);
}

TEST_P(SimFaults, VanishingInstrumentFailsFromThenOnAndTheBenchReportsItsRemoval) {
    model().vanishAtTransfer(2);
    EXPECT_TRUE(fetch(model()).has_value());
    EXPECT_FALSE(send(model(), probe(1)));
    EXPECT_FALSE(fetch(model()).has_value());
    EXPECT_FALSE(model().openChannel());
    EXPECT_FALSE(bench.plugged(GetParam()));
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(removed.empty()) << "not from inside the transfer";

    bench.runPending();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], bench.device(GetParam()));
    EXPECT_EQ(removed[0]->productString(), productNames(GetParam()).current)
        << "its strings can still be read";
    EXPECT_FALSE(bench.unplug(GetParam())) << "already gone";

    bench.plug(GetParam());
    EXPECT_TRUE(model().openChannel());
    EXPECT_TRUE(send(model(), probe(3)));
}

INSTANTIATE_TEST_SUITE_P(EveryModel, SimFaults,
                         ::testing::Values(InstrumentKind::Logger, InstrumentKind::Generator,
                                           InstrumentKind::FreqMeter),
                         [](const auto& tp) {
                             return std::string(productNames(tp.param).current);
                         });

TEST(SimFaultPlan, KMustBeAtLeastOne) {
    SimGenerator generator;
    EXPECT_THROW(generator.failTransfer(0), std::invalid_argument);
}

}  // namespace
}  // namespace vantrel::sim
