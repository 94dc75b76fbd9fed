// vantrel-cli's recording and the window's write the same files, byte for byte, for the same
// answers and clock: both on a simulated bench of the same seed and signals, ticked by hand in
// the same order, with a local clock that follows the bench's time. The window is the real one
// (offscreen), its ticks the events its own timers would get; the command line's side is its
// program on the memory controls, recording through RecordRun as `vantrel-cli record` does. The
// logger goes through its modes on the way (10-bit, 8-bit, 8-bit peak, 10-bit peak on either
// input), so that every layout of its lines is compared; the meter counts the generator's
// output 1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimerEvent>
#include <functional>
#include <memory>

#include "app/cli/headless_controls.h"
#include "app/cli/record_run.h"
#include "app/core/core_services.h"
#include "app/window/ostrel.h"
#include "app/window/qt_controls.h"
#include "controls/fake_controls.h"
#include "program/program.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"
#include "testsupport/fake_time.h"
#include "testsupport/temp_dir.h"

namespace vantrel {
namespace {

constexpr int kPeriodMs = 10;
constexpr int kTicks = 240;

// Local time that moves with the bench: 15 September 2012, 17:25:46.000 plus the bench's time.
class BenchLocalClock : public Clock {
  public:
    explicit BenchLocalClock(const sim::ManualClock& bench) : m_bench(bench) {}
    LocalDateTime now() override {
        LocalTime t{17, 25, 46, 0};
        testing::AdvanceTimeOfDay(t, static_cast<int>(m_bench.milliseconds()));
        return {{2012, 9, 15}, t};
    }

  private:
    const sim::ManualClock& m_bench;
};

// One side of the comparison: a bench of its own, and the program that records from it.
struct Side {
    sim::ManualClock time{0};
    sim::SimBench bench{time, 7};
    BenchLocalClock clock{time};
    testing::TempDir dir;

    Side() { sim::SetUpDemoSignals(bench); }
};

// The mode the logger is asked for at a tick: the window's mode boxes, as a user ticks them.
struct ModeStep {
    int tick;
    const char* box;
    bool checked;
};
constexpr ModeStep kModeSteps[] = {
    {40, "QXLogger_8bit", true},    // 8-bit
    {80, "QXLogger_Peak", true},    // 8-bit with peak
    {120, "QXLogger_10bit", true},  // 10-bit with peak, input 1
    {160, "QXLogger_CH2", true},    // 10-bit with peak, input 2
    {200, "QXLogger_Peak", false},  // 10-bit
};

// Runs the ticks: at each, the bench moves on one period, the mode boxes change where a step
// says, then the logger's and the meter's ticks run.
void RunTicks(Side& side, const std::function<void(const char*, bool)>& setBox,
              const std::function<void()>& loggerTick, const std::function<void()>& meterTick) {
    for (int i = 1; i <= kTicks; ++i) {
        side.time.advance(kPeriodMs);
        for (const ModeStep& step : kModeSteps) {
            if (step.tick == i) {
                setBox(step.box, step.checked);
            }
        }
        loggerTick();
        meterTick();
    }
}

void FireQtTimer(Timer* timer) {
    qt::AlignedTicks& t = dynamic_cast<qt::QtTimer&>(*timer).ticks();
    ASSERT_TRUE(t.isActive());
    t.fire();
}

TEST(CliRecord, WritesTheWindowsFilesByteForByte) {
    Side window;
    {
        TOstrel w(window.bench, nullptr, window.dir.prefix(), &window.clock);
        const WindowControls& c = w.controls();
        c.Logger_Period_JvSpinEdit->setValue(kPeriodMs);
        c.Freq_Period_JvSpinEdit->setValue(kPeriodMs);
        w.findChild<QPushButton*>("QXLogger_StartStop")->click();
        w.findChild<QPushButton*>("QXFrequencyMeter_StartStop")->click();
        window.bench.plugAll();
        RunTicks(
            window,
            [&w](const char* name, bool checked) {
                w.findChild<QCheckBox*>(name)->setChecked(checked);
            },
            [&c] { FireQtTimer(c.QXLogger_MainTimer); },
            [&c] { FireQtTimer(c.QXFrequencyMeter_Timer); });
    }

    Side cli;
    {
        qt::QtLocale locale;
        FakeBeeper beeper;
        FakeErrorDisplay errors;
        HeadlessControls controls(locale.decimalSeparator(), [](const ControlLayout& l) {
            auto t = std::make_unique<FakeTimer>();
            t->setInterval(l.interval);
            t->setEnabled(l.enabled);
            return t;
        });
        Program program(controls.controls(), {&cli.clock, &beeper, &locale, &errors}, cli.bench, {},
                        cli.dir.prefix());
        program.FormCreate();
        cli::RecordRun run(program, controls,
                           {.loggerPeriod = kPeriodMs, .meterPeriod = kPeriodMs, .count = {}});
        std::string failure;
        ASSERT_TRUE(run.start(failure)) << failure;
        cli.bench.plugAll();
        const WindowControls& c = controls.controls();
        RunTicks(
            cli,
            [&controls](const char* name, bool checked) {
                FakeWindow& m = controls.memory();
                FakeCheckBox* boxes[] = {&m.QXLogger_8bit, &m.QXLogger_10bit, &m.QXLogger_Peak,
                                         &m.QXLogger_CH2};
                const char* names[] = {"QXLogger_8bit", "QXLogger_10bit", "QXLogger_Peak",
                                       "QXLogger_CH2"};
                for (std::size_t i = 0; i < 4; ++i) {
                    if (std::string(names[i]) == name) {
                        boxes[i]->setChecked(checked);
                    }
                }
            },
            [&] {
                static_cast<FakeTimer*>(c.QXLogger_MainTimer)->fire();
                run.afterTick(InstrumentKind::Logger);
            },
            [&] {
                static_cast<FakeTimer*>(c.QXFrequencyMeter_Timer)->fire();
                run.afterTick(InstrumentKind::FreqMeter);
            });
        program.FormDestroy();
    }

    const std::set<std::string> names = window.dir.names();
    ASSERT_EQ(names, (std::set<std::string>{"f15092012172546.csv", "v15092012172546.csv"}));
    EXPECT_EQ(cli.dir.names(), names);
    for (const std::string& name : names) {
        const std::string written = window.dir.read(name);
        EXPECT_EQ(cli.dir.read(name), written) << name;
        // Nearly every tick made a line (a mode change costs the logger a tick or two).
        std::size_t lines = 0;
        for (std::size_t at = written.find("\r\n"); at != std::string::npos;
             at = written.find("\r\n", at + 2)) {
            ++lines;
        }
        EXPECT_GE(lines, static_cast<std::size_t>(kTicks * 9 / 10)) << name;
    }
    // The 8-bit lines carry six values, the 10-bit ones four, the peak ones of one input three.
    const std::string logger = window.dir.read("v15092012172546.csv");
    for (const char* status : {";24;", ";26;", ";30;", ";28;", ";29;"}) {
        EXPECT_NE(logger.find(status), std::string::npos) << status;
    }
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
