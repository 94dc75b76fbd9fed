/*
 * Checks BoundedHidDevice against an inner device whose calls can be held up at will. GatedDevice
 * stops its calls at a gate while the test, on another thread, looks at results, the bounded wait,
 * the order and thread of calls, closing, destruction and opening ahead. The stuck-call tests shut
 * the gate, make a call that times out, use awaitBlocked to know it reached the device, then open
 * the gate. The inner device's notes are plain fields, so waitIdle or JoinDeviceWorkers comes
 * before reading them, unless the worker is held at the gate.
 */
#include "link/bounded_hid_device.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// A device whose calls block while its gate is shut, and which notes what reached it and on
// which thread. Everything it notes is read by the test only while no call of it runs.
class GatedDevice : public HidDevice {
  public:
    enum class Result { Ok, Fail, Throw };

    // Notes the thread that drops the last reference. The id lives in a shared object of its own,
    // so the test can read it after the device is gone; a null pointer turns the note off.
    ~GatedDevice() override {
        if (destroyedOn) {
            *destroyedOn = std::this_thread::get_id();
        }
    }

    // The IDs skip pass(), so they answer even with the gate shut and leave no entry in threads or
    // processors.
    std::uint16_t vendorId() const override { return 0x20A0; }
    std::uint16_t productId() const override { return 0x4173; }
    std::string manufacturerString() override {
        pass();
        return "maker";
    }
    std::string productString() override {
        pass();
        return "product";
    }
    bool openChannel() override {
        pass();
        ++opens;
        return openResult;
    }
    void closeChannel() override {
        pass();
        ++closes;
    }
    bool sendFeatureReport(const HidFeatureReport& report) override {
        pass();
        sent.push_back(report);
        return finish();
    }
    bool getFeatureReport(HidFeatureReport& report) override {
        pass();
        ++gets;
        // Written before finish() decides the outcome, so a failing or throwing get also leaves
        // 0x42 in the buffer, which the result cases look for.
        report[1] = 0x42;
        return finish();
    }

    void shut() {
        std::lock_guard lock(m_mutex);
        m_shut = true;
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_shut = false;
        }
        m_changed.notify_all();
    }
    // Waits until a call is blocked at the gate.
    void awaitBlocked() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_blocked > 0; });
    }

    Result result = Result::Ok;
    bool openResult = true;
    int opens = 0, closes = 0, gets = 0;
    std::vector<HidFeatureReport> sent;
    std::vector<std::thread::id> threads;
    std::vector<int> processors;  // where each call ran
    std::shared_ptr<std::thread::id> destroyedOn;

  private:
    // Holds a call at the gate. Thread and processor are noted before the wait, so a stuck call
    // already shows in them, while opens, closes, gets and sent change only after it passes. With
    // the gate open the wait's condition holds at once and the mutex is not let go, so m_blocked
    // is back at 0 before another thread can look; with it shut the wait releases the mutex and
    // awaitBlocked sees the count.
    void pass() {
        std::unique_lock lock(m_mutex);
        threads.push_back(std::this_thread::get_id());
        processors.push_back(::sched_getcpu());
        ++m_blocked;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_shut; });
        --m_blocked;
    }
    bool finish() const {
        if (result == Result::Throw) {
            throw std::runtime_error("transfer failed");
        }
        return result == Result::Ok;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_shut = false;
    int m_blocked = 0;
};

// A zeroed report, ID 0 included, with b1 as a marker by which a test recognises it later.
HidFeatureReport report(std::uint8_t b1) {
    HidFeatureReport r{};
    r[1] = b1;
    return r;
}

// A wait long enough for a worker to run an unblocked call on a loaded machine.
constexpr auto kWait = 2000ms;
// A wait for the timing-out cases, still long enough for an unblocked call on a loaded machine
// (the same device goes on to answer within it once its gate opens).
constexpr auto kShortWait = 100ms;

// sendOk is the expected result of both transfers and is not looked at when throws is set.
struct ResultCase {
    GatedDevice::Result result;
    bool sendOk;
    bool throws;
};

class BoundedTransfer : public ::testing::TestWithParam<ResultCase> {};

TEST_P(BoundedTransfer, GivesTheInnerResultOnTheCallersThread) {
    const ResultCase c = GetParam();
    auto inner = std::make_shared<GatedDevice>();
    inner->result = c.result;
    BoundedHidDevice device(inner, kWait);
    HidFeatureReport answer = report(0);
    if (c.throws) {
        EXPECT_THROW(device.sendFeatureReport(report(7)), std::runtime_error);
        EXPECT_THROW(device.getFeatureReport(answer), std::runtime_error);
    } else {
        EXPECT_EQ(device.sendFeatureReport(report(7)), c.sendOk);
        EXPECT_EQ(device.getFeatureReport(answer), c.sendOk);
    }
    device.waitIdle();
    ASSERT_EQ(inner->sent.size(), 1u);
    EXPECT_EQ(inner->sent[0][1], 7);
    // What the device wrote is the caller's, whatever the result.
    EXPECT_EQ(answer[1], 0x42);
    // A device that fails or throws in time still counts as answering, and adds nothing to the
    // timeouts.
    EXPECT_TRUE(device.answering());
    EXPECT_EQ(device.timeouts(), 0u);
    for (std::thread::id id : inner->threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

INSTANTIATE_TEST_SUITE_P(Results, BoundedTransfer,
                         ::testing::Values(ResultCase{GatedDevice::Result::Ok, true, false},
                                           ResultCase{GatedDevice::Result::Fail, false, false},
                                           ResultCase{GatedDevice::Result::Throw, false, true}));

// The reports carry 1 to 20, so sent[0][1] must be 1 and sent[19][1] must be 20; a lost, doubled
// or overtaken send would break the match.
TEST(BoundedHidDevice, RunsTheCallsInOrderOnOneWorker) {
    auto inner = std::make_shared<GatedDevice>();
    BoundedHidDevice device(inner, kWait);
    ASSERT_TRUE(device.openChannel());
    for (std::uint8_t i = 1; i <= 20; ++i) {
        ASSERT_TRUE(device.sendFeatureReport(report(i)));
    }
    device.closeChannel();
    device.waitIdle();
    ASSERT_EQ(inner->sent.size(), 20u);
    for (std::size_t i = 0; i < inner->sent.size(); ++i) {
        EXPECT_EQ(inner->sent[i][1], i + 1);
    }
    EXPECT_EQ(inner->closes, 1);
    ASSERT_FALSE(inner->threads.empty());
    for (std::thread::id id : inner->threads) {
        EXPECT_EQ(id, inner->threads.front());
    }
}

// The worker takes the processor its caller sleeps on during the call, and follows the caller
// when it moves.
TEST(BoundedHidDevice, RunsEachCallOnTheCallersProcessor) {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE && processors.size() < 2; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            processors.push_back(cpu);
        }
    }
    if (processors.size() < 2) {
        GTEST_SKIP() << "one processor only";
    }
    auto inner = std::make_shared<GatedDevice>();
    BoundedHidDevice device(inner, kWait);
    // On a thread of its own, so that binding the caller leaves the test's thread as it was.
    std::thread caller([&] {
        for (int round = 0; round < 3; ++round) {
            for (int cpu : processors) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                // A failed assertion in this lambda ends only the lambda; the test goes on after
                // the join, where the call count then falls short.
                ASSERT_EQ(::pthread_setaffinity_np(::pthread_self(), sizeof one, &one), 0);
                HidFeatureReport answer{};
                ASSERT_TRUE(device.getFeatureReport(answer));
            }
        }
    });
    caller.join();
    device.waitIdle();
    // With processors a and b the six calls must run on a, b, a, b, a, b, so call i belongs to
    // entry i % 2.
    ASSERT_EQ(inner->processors.size(), 3 * processors.size());
    for (std::size_t i = 0; i < inner->processors.size(); ++i) {
        EXPECT_EQ(inner->processors[i], processors[i % processors.size()]) << "call " << i;
    }
}

TEST(BoundedHidDevice, AStuckTransferFailsAndBlocksNothingUntilItEnds) {
    auto inner = std::make_shared<GatedDevice>();
    BoundedHidDevice device(inner, kShortWait);
    inner->shut();
    HidFeatureReport answer = report(9);
    EXPECT_FALSE(device.getFeatureReport(answer));
    EXPECT_EQ(answer[1], 9) << "a timed-out get leaves the buffer as it was";
    EXPECT_FALSE(device.answering());
    EXPECT_EQ(device.timeouts(), 1u);
    inner->awaitBlocked();

    // While the get is in flight nothing else is queued: each call fails at once.
    const auto start = std::chrono::steady_clock::now();
    // If even one of the three calls waited its 100 ms each time, 50 rounds would take 5 s, the
    // limit tested below.
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(device.sendFeatureReport(report(1)));
        EXPECT_FALSE(device.getFeatureReport(answer));
        EXPECT_FALSE(device.openChannel());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50 * kShortWait)
        << "calls behind a stuck transfer do not wait for it";
    // The 150 refused calls are not timeouts; the count stays at the one get that outran the wait.
    EXPECT_EQ(device.timeouts(), 1u);

    inner->open();
    device.waitIdle();
    EXPECT_EQ(inner->gets, 1);
    EXPECT_TRUE(inner->sent.empty());
    // Its result is dropped; the device answers again.
    answer = report(0);
    EXPECT_TRUE(device.sendFeatureReport(report(5)));
    EXPECT_TRUE(device.answering());
    EXPECT_TRUE(device.getFeatureReport(answer));
    EXPECT_EQ(answer[1], 0x42);
    device.waitIdle();
    ASSERT_EQ(inner->sent.size(), 1u);
    EXPECT_EQ(inner->sent[0][1], 5);
}

TEST(BoundedHidDevice, ClosingAndDestroyingDoNotWaitForAStuckCall) {
    auto inner = std::make_shared<GatedDevice>();
    const std::thread::id caller = std::this_thread::get_id();
    {
        BoundedHidDevice device(inner, kShortWait);
        inner->shut();
        EXPECT_FALSE(device.sendFeatureReport(report(1)));
        inner->awaitBlocked();
        device.closeChannel();
        // The close is queued behind the stuck send, and the destructor returns with it queued.
    }
    // The worker is still held inside the send, so the queued close cannot have run and nothing
    // writes this field.
    EXPECT_EQ(inner->closes, 0);
    inner->open();
    // The wrapper and its waitIdle are gone, so this waits for the worker that outlived it to
    // finish the send and the close.
    JoinDeviceWorkers();
    EXPECT_EQ(inner->closes, 1);
    ASSERT_EQ(inner->sent.size(), 1u);
    EXPECT_NE(inner->threads.back(), caller);
}

TEST(BoundedHidDevice, TheLastReferenceIsDroppedOnTheWorker) {
    auto destroyedOn = std::make_shared<std::thread::id>();
    auto inner = std::make_shared<GatedDevice>();
    inner->destroyedOn = destroyedOn;
    std::thread::id worker;
    {
        // Moving inner gives up the test's own reference; if it were kept, the device would be
        // destroyed on the test's thread.
        BoundedHidDevice device(std::move(inner), kWait);
        EXPECT_TRUE(device.sendFeatureReport(report(1)));
        device.waitIdle();
        worker = static_cast<GatedDevice&>(*device.inner()).threads.back();
    }
    JoinDeviceWorkers();
    EXPECT_EQ(*destroyedOn, worker);
    EXPECT_NE(*destroyedOn, std::this_thread::get_id());
}

// delivered is true only for a device both wanted and opened. One that is not wanted is never
// opened, so its opens value plays no part.
struct AheadCase {
    const char* name;
    bool wanted;
    bool opens;
    bool delivered;  // what done() is told
};

class OpenAhead : public ::testing::TestWithParam<AheadCase> {};

TEST_P(OpenAhead, OpensOnTheWorkerAndAnswersTheNextOpenAtOnce) {
    const AheadCase c = GetParam();
    auto inner = std::make_shared<GatedDevice>();
    inner->openResult = c.opens;
    BoundedHidDevice device(inner, kShortWait);
    std::mutex m;
    std::condition_variable cv;
    std::optional<bool> told;
    std::thread::id doneOn;
    // The first function chooses whether to open the device, the second is told the outcome on a
    // thread other than the test's. Both use locals by reference, so the test has to wait for told
    // before it leaves.
    device.openAhead([&c](HidDevice& d) { return c.wanted && d.vendorId() == 0x20A0; },
                     [&](bool opened) {
                         std::lock_guard lock(m);
                         told = opened;
                         doneOn = std::this_thread::get_id();
                         cv.notify_all();
                     });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return told.has_value(); });
    }
    EXPECT_EQ(*told, c.delivered);
    EXPECT_NE(doneOn, std::this_thread::get_id());
    device.waitIdle();
    EXPECT_EQ(inner->opens, c.wanted ? 1 : 0);
    if (!c.wanted) {
        return;
    }
    // With the gate shut, only answers kept from the open ahead can come back in time.
    inner->shut();
    EXPECT_EQ(device.manufacturerString(), "maker");
    EXPECT_EQ(device.productString(), "product");
    // A refused open is kept too. In that case a timeout would also return false, so answering()
    // staying true is what shows that the call did not time out.
    EXPECT_EQ(device.openChannel(), c.opens);
    EXPECT_TRUE(device.answering());
    inner->open();
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenAhead,
                         ::testing::Values(AheadCase{"Opened", true, true, true},
                                           AheadCase{"Refused", true, false, false},
                                           AheadCase{"NotWanted", false, true, false}),
                         [](const ::testing::TestParamInfo<AheadCase>& p) { return p.param.name; });

TEST(BoundedHidDevice, AStringNotObtainedInTimeIsFetchedAgain) {
    auto inner = std::make_shared<GatedDevice>();
    BoundedHidDevice device(inner, kShortWait);
    inner->shut();
    // The empty text stands for a fetch that outran the wait. It must not be kept as the device's
    // answer, or the later call would return it too.
    EXPECT_EQ(device.productString(), "");
    inner->awaitBlocked();
    inner->open();
    device.waitIdle();
    EXPECT_EQ(device.productString(), "product");
}

}  // namespace
}  // namespace vantrel
