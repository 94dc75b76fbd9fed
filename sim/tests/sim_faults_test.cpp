// Fault injection, the same on every model: each case runs on the logger, the generator and
// the frequency meter, plugged into a bench whose removal notifications are recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "link/link.h"
#include "sim/sim_bench.h"
#include "sim/tests/sim_test_support.h"

namespace vantrel {
// How a test name shows the model it runs on.
static void PrintTo(InstrumentKind kind, std::ostream* os) {
    *os << ProductNamesOf(kind).current;
}
}  // namespace vantrel

namespace vantrel::sim {
namespace {

using testing::Fetch;
using testing::FrameOf;
using testing::Send;

// Plans on a model count transfers, sends and gets alike, from the call that makes the plan:
// failTransfer(2) lets one through and fails the one after it.
class SimFaults : public ::testing::TestWithParam<InstrumentKind> {
  protected:
    SimFaults() {
        // Set before the instrument is plugged in. The removal test expects exactly one hook call
        // in all, so plugging in must not add one.
        bench.setRemovalHandler(
            [this](const std::shared_ptr<HidDevice>& d) { removed.push_back(d); });
        bench.setPendingHook([this] { ++hookCalls; });
        bench.plug(GetParam());
        model().openChannel();
    }
    SimInstrument& model() { return bench.instrument(GetParam()); }
    // A frame that every model echoes: a code none of them knows.
    static CommandFrame probe(std::uint8_t sequence) {
        return FrameOf({0x07, sequence, 0x01, 0x02, 0x03, 0x04, 0x05});
    }

    ManualClock clock;
    // Takes the clock, so it has to be declared after it.
    SimBench bench{clock, 3};
    std::vector<std::shared_ptr<HidDevice>> removed;
    int hookCalls = 0;
};

// A failed transfer still uses up its number: two sends and one get make transferCount() 3,
// although just one frame arrived.
TEST_P(SimFaults, FailedTransferReachesNothingAndTheNextOneWorks) {
    model().failTransfer(2);
    EXPECT_TRUE(Send(model(), probe(1)));   // transfer 1
    EXPECT_FALSE(Send(model(), probe(2)));  // transfer 2
    EXPECT_EQ(model().framesReceived(), 1u);
    EXPECT_EQ(Fetch(model()), probe(1)) << "transfer 3 answers the frame that did arrive";
    EXPECT_EQ(model().transferCount(), 3u);
}

TEST_P(SimFaults, FailedGetWritesNothing) {
    Send(model(), probe(1));
    model().failTransfer(1);
    HidFeatureReport report{};
    // The mark must survive the failed get, which shows that the buffer was left alone and not
    // cleared.
    report[4] = 0x5A;
    EXPECT_FALSE(model().getFeatureReport(report));
    EXPECT_EQ(report, (HidFeatureReport{0, 0, 0, 0, 0x5A, 0, 0, 0, 0}));
}

TEST_P(SimFaults, ThrowingTransferThrowsOnceAndTheLinkTurnsItIntoFalse) {
    model().throwAtTransfer(1);
    EXPECT_THROW(Send(model(), probe(1)), TransferError);
    EXPECT_TRUE(Send(model(), probe(2)));

    Link link;
    link.attach(GetParam(), bench.device(GetParam()));
    // Planned after attach(), so that the count starts here and ReadFrame() is the call that meets
    // the exception.
    model().throwAtTransfer(1);
    CommandFrame answer{};
    // Filled so that the zeros expected below can only come from ReadFrame(). On failure the link
    // clears the answer, whereas a model's getFeatureReport() leaves it as it was.
    answer.fill(0x77);
    EXPECT_FALSE(link.ReadFrame(GetParam(), answer));
    EXPECT_EQ(answer, CommandFrame{});
}

TEST_P(SimFaults, RefusedChannelFailsEveryTransfer) {
    // The fixture has already opened the channel, so it is closed first and the refusal is met by
    // a new openChannel().
    model().closeChannel();
    model().setRefuseOpen(true);
    EXPECT_FALSE(model().openChannel());
    EXPECT_FALSE(Send(model(), probe(1)));
    EXPECT_FALSE(Fetch(model()).has_value());
    model().setRefuseOpen(false);
    EXPECT_TRUE(model().openChannel());
    EXPECT_TRUE(Send(model(), probe(2)));
}

TEST_P(SimFaults, ClosedChannelFailsEveryTransfer) {
    model().closeChannel();
    EXPECT_FALSE(Send(model(), probe(1)));
    EXPECT_FALSE(Fetch(model()).has_value());
    EXPECT_EQ(model().framesReceived(), 0u);
}

TEST_P(SimFaults, VanishingInstrumentFailsFromThenOnAndTheBenchReportsItsRemoval) {
    model().vanishAtTransfer(2);
    // Transfer 1 succeeds although no frame was sent before it: a get on an open channel has an
    // answer from the start.
    EXPECT_TRUE(Fetch(model()).has_value());
    EXPECT_FALSE(Send(model(), probe(1)));
    EXPECT_FALSE(Fetch(model()).has_value());
    EXPECT_FALSE(model().openChannel());
    EXPECT_FALSE(bench.plugged(GetParam()));
    // One removal makes one call, even though another transfer and an openChannel() have failed
    // since. The hook only tells that work is pending; the removal handler runs later, inside
    // runPending().
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(removed.empty()) << "not from inside the transfer";

    bench.runPending();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], bench.device(GetParam()));
    EXPECT_EQ(removed[0]->productString(), ProductNamesOf(GetParam()).current)
        << "its strings can still be read";
    EXPECT_FALSE(bench.unplug(GetParam())) << "already gone";

    bench.plug(GetParam());
    EXPECT_TRUE(model().openChannel());
    EXPECT_TRUE(Send(model(), probe(3)));
}

TEST_P(SimFaults, TimedHangBlocksThatLongThenFailsAndReachesNothing) {
    using namespace std::chrono_literals;
    model().hangAtTransfer(2, 30ms);
    EXPECT_TRUE(Send(model(), probe(1)));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Send(model(), probe(2)));
    // The hang passes in real time, as nothing advances the ManualClock here. Only a lower bound
    // is checked, so a slow machine does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    EXPECT_EQ(model().framesReceived(), 1u);
    EXPECT_EQ(Fetch(model()), probe(1)) << "the hung frame never arrived";
    EXPECT_TRUE(bench.plugged(GetParam())) << "a hang is no removal";
}

// A transfer hung without a time, run on a thread of its own as a device worker runs it; it
// ends when `end` is done on the test's thread.
struct HangEnd {
    const char* name;
    // A plain function pointer, so the lambdas given for it cannot capture anything and get the
    // bench and the kind as arguments.
    void (*end)(SimBench&, InstrumentKind);
    // Whether the model is still there once the hang is over: false after an unplug, true after a
    // release.
    bool presentAfter;
};

class SimHangEnds : public ::testing::TestWithParam<HangEnd> {};

TEST_P(SimHangEnds, AnOpenEndedHangLastsUntilItsEnd) {
    const HangEnd c = GetParam();
    ManualClock clock;
    SimBench bench{clock, 3};
    bench.plug(InstrumentKind::Logger);
    SimInstrument& model = bench.instrument(InstrumentKind::Logger);
    model.openChannel();
    model.hangAtTransfer(1);
    model.hangAtTransfer(3);
    // std::launch::async is needed: a deferred call would not start before get(), and the loop
    // below would wait for a hang that never begins.
    std::future<bool> stuck = std::async(std::launch::async, [&model] {
        return Send(model, FrameOf({0x07, 1, 0, 0, 0, 0, 0}));
    });
    // Waits until the transfer really hangs. Calling c.end() earlier would test a transfer that
    // was never stuck.
    while (model.hanging() == 0) {
        std::this_thread::yield();
    }
    EXPECT_EQ(stuck.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    c.end(bench, InstrumentKind::Logger);
    // The transfer fails whichever way the hang ends. get() returns only when the worker's call is
    // over, so the values checked below no longer change under the test.
    EXPECT_FALSE(stuck.get());
    EXPECT_EQ(model.hanging(), 0);
    EXPECT_EQ(model.framesReceived(), 0u);
    EXPECT_EQ(model.present(), c.presentAfter);
    if (c.presentAfter) {
        // Released: the planned hang at transfer 3 is dropped too.
        EXPECT_TRUE(Send(model, FrameOf({0x07, 2, 0, 0, 0, 0, 0})));
        // This is transfer 3, as the hung one counted as 1. It would block here if the second plan
        // were still in place.
        EXPECT_TRUE(Send(model, FrameOf({0x07, 3, 0, 0, 0, 0, 0})));
        EXPECT_EQ(model.framesReceived(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SimHangEnds,
    ::testing::Values(
        HangEnd{"Unplugged", [](SimBench& b, InstrumentKind k) { b.unplug(k); }, false},
        HangEnd{"Released", [](SimBench& b, InstrumentKind k) { b.instrument(k).release(); },
                true}),
    [](const ::testing::TestParamInfo<HangEnd>& p) { return p.param.name; });

INSTANTIATE_TEST_SUITE_P(EveryModel, SimFaults,
                         ::testing::Values(InstrumentKind::Logger, InstrumentKind::Generator,
                                           InstrumentKind::FreqMeter),
                         [](const auto& tp) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them distinct, so the product names have to fit
                             // that.
                             return std::string(ProductNamesOf(tp.param).current);
                         });

// Transfers are numbered from 1, so 0 names none and is refused at once, when the plan is made.
TEST(SimFaultPlan, KMustBeAtLeastOne) {
    SimGenerator generator;
    EXPECT_THROW(generator.failTransfer(0), std::invalid_argument);
}

}  // namespace
}  // namespace vantrel::sim
