// The states vantrel-cli record tells, on the program and the simulated bench behind its
// bounded-wait workers, ticked by hand: recording; instrument absent after an unplug, and
// recording again with lines after the re-plug, in the same file; not answering while the
// logger is wedged, and recording again once it answers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/cli/headless_controls.h"
#include "app/cli/record_run.h"
#include "controls/fake_controls.h"
#include "link/bounded_device_controller.h"
#include "link/bounded_hid_device.h"
#include "program/program.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"
#include "testsupport/temp_dir.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// Members are built in the order they stand and destroyed in reverse, and the later ones are given
// the earlier: the bench takes the clock, the worker layer the bench, the program the controls and
// devices, the run the program. Moving one above something it is given would hand over an object
// not yet constructed.
struct Rig {
    sim::ManualClock time{0};
    sim::SimBench bench{time, 3};
    BoundedDeviceController devices{bench, 50ms};
    testing::TempDir dir;
    FakeClock clock;
    FakeBeeper beeper;
    FakeLocale locale{','};
    FakeErrorDisplay errors;
    HeadlessControls controls{',', [](const ControlLayout& l) {
                                  auto t = std::make_unique<FakeTimer>();
                                  t->setInterval(l.interval);
                                  t->setEnabled(l.enabled);
                                  return t;
                              }};
    Program program{
        controls.controls(), {&clock, &beeper, &locale, &errors}, devices, {}, dir.prefix()};
    cli::RecordRun run{
        program,
        controls,
        {.logger = true, .meter = false, .loggerPeriod = 10, .meterPeriod = {}, .count = {}}};

    Rig() {
        sim::SetUpDemoSignals(bench);
        program.FormCreate();
    }
    ~Rig() {
        // A test can end with the logger still wedged, for example when a check fails midway.
        // Releasing it first lets a hanging transfer finish before the program and the worker
        // layer are torn down.
        bench.instrument(InstrumentKind::Logger).release();
        program.FormDestroy();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            // The bench moves on by the same 10 ms as loggerPeriod, so one pass stands for one
            // polling period. The handler runs inside fire(), and afterTick() must follow it,
            // since the run takes its view of the tick from there.
            time.advance(10);
            static_cast<FakeTimer*>(controls.controls().QXLogger_MainTimer)->fire();
            run.afterTick(InstrumentKind::Logger);
        }
    }
};

TEST(CliRecordState, FollowsUnplugReplugAndAWedgeAsTheWindowsLabelDoes) {
    Rig rig;
    std::string failure;
    ASSERT_TRUE(rig.run.start(failure)) << failure;
    // Starting succeeds with nothing plugged in; the state is Absent before any tick has run.
    EXPECT_EQ(rig.run.state(InstrumentKind::Logger), cli::RecordState::Absent);
    rig.bench.plugAll();
    rig.ticks(5);
    EXPECT_EQ(rig.run.state(InstrumentKind::Logger), cli::RecordState::Recording);
    const std::uint64_t before = rig.run.session(InstrumentKind::Logger).linesWritten();
    EXPECT_GT(before, 0U);

    rig.bench.unplug(InstrumentKind::Logger);
    rig.ticks(3);
    EXPECT_EQ(rig.run.state(InstrumentKind::Logger), cli::RecordState::Absent);
    rig.bench.plug(InstrumentKind::Logger);
    rig.ticks(5);
    EXPECT_EQ(rig.run.state(InstrumentKind::Logger), cli::RecordState::Recording);
    const std::uint64_t afterReplug = rig.run.session(InstrumentKind::Logger).linesWritten();
    EXPECT_GT(afterReplug, before);  // the same session, on in the same file
    EXPECT_EQ(rig.dir.names().size(), 1U);

    // Wedged: every transfer hangs until released; the bounded wait turns it into failures.
    rig.bench.instrument(InstrumentKind::Logger).hangAtTransfer(1);
    // These ticks wait in real time, up to the rig's 50 ms bound, while the bench's clock moves
    // only 20 ms in all.
    rig.ticks(2);
    EXPECT_EQ(rig.run.state(InstrumentKind::Logger), cli::RecordState::NotAnswering);
    // No tick ran between taking afterReplug and the wedge, so equality shows that the failed
    // ticks wrote nothing.
    EXPECT_EQ(rig.run.session(InstrumentKind::Logger).linesWritten(), afterReplug);
    rig.bench.instrument(InstrumentKind::Logger).release();
    // Recovery depends on a worker thread running in real time, which advancing the bench's clock
    // cannot hurry. The cap of 100 rounds makes a logger that never recovers fail the check below
    // instead of looping forever.
    for (int i = 0; i < 100 && rig.run.state(InstrumentKind::Logger) != cli::RecordState::Recording;
         ++i) {
        rig.ticks(1);
        std::this_thread::sleep_for(5ms);  // the worker finishes the released transfer
    }
    EXPECT_EQ(rig.run.state(InstrumentKind::Logger), cli::RecordState::Recording);
    EXPECT_GT(rig.run.session(InstrumentKind::Logger).linesWritten(), afterReplug);
}

struct LimitCase {
    const char* name;
    std::int64_t limitMs, elapsedMs;
    // Empty once the limit is reached or passed, otherwise the milliseconds to wait next.
    std::optional<int> wait;
};

class LimitWait : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitWait, WaitsWhatIsLeftInStepsOfADayAtMost) {
    const LimitCase& c = GetParam();
    EXPECT_EQ(cli::LimitWaitMs(c.limitMs, c.elapsedMs), c.wait);
}

// The LL keeps the products in 64 bits: thirty days are 2,592,000,000 ms, more than a 32-bit int
// holds, while one day, 86,400,000 ms, fits the int that a wait is returned in.
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
INSTANTIATE_TEST_SUITE_P(
    Table, LimitWait,
    ::testing::Values(LimitCase{"Seconds", 3000, 0, 3000}, LimitCase{"WhatIsLeft", 3000, 2990, 10},
                      LimitCase{"Reached", 3000, 3000, std::nullopt},
                      LimitCase{"Passed", 3000, 3500, std::nullopt},
                      LimitCase{"ThirtyDaysFirstStep", 30 * kDayMs, 0, static_cast<int>(kDayMs)},
                      LimitCase{"ThirtyDaysLastStep", 30 * kDayMs, 30 * kDayMs - 7, 7},
                      LimitCase{"AHundredYears", 100LL * 365 * kDayMs, 5,
                                static_cast<int>(kDayMs)}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vantrel
