// The aligned ticks: where the first tick falls, that timers of commensurate periods tick in the
// same pass of the event loop (one wake-up), and that a stopped timer does not tick.
#include "app/core/aligned_ticks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <cstdint>
#include <ctime>
#include <thread>

namespace vantrel::qt {
namespace {

constexpr std::int64_t kMs = 1'000'000;

std::int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "aligned_ticks_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

struct FirstTickCase {
    std::int64_t now;
    int intervalMs;
    std::int64_t first;
};

TEST(AlignedTicks, FirstTickIsTheFirstGridInstantHalfAPeriodAway) {
    const FirstTickCase cases[] = {
        {0, 10, 10 * kMs},                       // half a period from 0 is 5 ms: the 10 ms line
        {5 * kMs, 10, 10 * kMs},                 // exactly half a period away
        {5 * kMs + 1, 10, 20 * kMs},             // a nanosecond past it: the next line
        {123 * kMs + 7, 50, 150 * kMs},          // 148 ms earliest: the 150 ms line
        {1000 * kMs, 1000, 2000 * kMs},          // the longest aligned interval
        {1000 * kMs + 3, 1001, 2001 * kMs + 3},  // longer ones: a full interval from the start
        {7 * kMs, 1000000, 1000007 * kMs},
    };
    for (const FirstTickCase& c : cases) {
        EXPECT_EQ(AlignedTicks::FirstTickNs(c.now, c.intervalMs), c.first)
            << "now " << c.now << " ns, interval " << c.intervalMs << " ms";
    }
}

// Ticks of one pass of the event loop: it waits for the next event and handles what is there.
struct Passes {
    int passes = 0;
    int fastInPassWithSlow = 0;  // passes where the slow timer ticked beside the fast one
};

TEST(AlignedTicks, TimersOfCommensuratePeriodsTickInOnePass) {
    App();
    AlignedTicks fast;
    AlignedTicks slow;
    bool fastTicked = false;
    bool slowTicked = false;
    QObject::connect(&fast, &AlignedTicks::ticked, [&] { fastTicked = true; });
    QObject::connect(&slow, &AlignedTicks::ticked, [&] { slowTicked = true; });
    fast.start(10);
    std::this_thread::sleep_for(std::chrono::microseconds(3700));  // another phase of start
    slow.start(30);
    Passes seen;
    int slowTicks = 0;
    const std::int64_t end = NowNs() + 400 * kMs;
    while (NowNs() < end) {
        fastTicked = slowTicked = false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ++seen.passes;
        if (slowTicked) {
            ++slowTicks;
            seen.fastInPassWithSlow += fastTicked ? 1 : 0;
        }
    }
    // Started 3.7 ms apart, unaligned timers would never tick in one pass. Aligned, they expire
    // at the same instant; on a loaded machine the two expiries are still seen in two passes
    // now and then (1 in 13 seen).
    EXPECT_GE(slowTicks, 5);
    EXPECT_GE(seen.fastInPassWithSlow * 4, slowTicks * 3)
        << seen.fastInPassWithSlow << " of " << slowTicks
        << " ticks of the 30 ms timer came with the 10 ms one";
}

TEST(AlignedTicks, TheFirstTickComesNoSoonerThanHalfAPeriod) {
    App();
    AlignedTicks ticks;
    std::int64_t tickedAt = 0;
    QObject::connect(&ticks, &AlignedTicks::ticked, [&] {
        if (tickedAt == 0) {
            tickedAt = NowNs();
        }
    });
    for (const int interval : {20, 70, 300}) {
        tickedAt = 0;
        const std::int64_t started = NowNs();
        ticks.start(interval);
        while (tickedAt == 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        EXPECT_GE(tickedAt - started, interval * kMs / 2) << interval << " ms";
        EXPECT_GE(tickedAt, AlignedTicks::FirstTickNs(started, interval)) << interval << " ms";
    }
    ticks.stop();
}

TEST(AlignedTicks, AStoppedTimerDoesNotTickEvenWhenItHadExpired) {
    App();
    AlignedTicks ticks;
    int count = 0;
    QObject::connect(&ticks, &AlignedTicks::ticked, [&] { ++count; });
    ticks.start(10);
    EXPECT_TRUE(ticks.isActive());
    EXPECT_EQ(ticks.interval(), 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // expired, not yet delivered
    ticks.stop();
    EXPECT_FALSE(ticks.isActive());
    const std::int64_t end = NowNs() + 60 * kMs;
    while (NowNs() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(count, 0);
    ticks.fire();  // a tick asked for runs at once, started or not
    EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace vantrel::qt
