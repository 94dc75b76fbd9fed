// The whole program on the simulated bench with every device behind its bounded-wait worker, both
// instruments recording, and the logger wedged for 3 s (fifteen times its bounded wait) in the
// middle of the run. The program's clocks are fake and move one polling period a tick; the ticks
// come in real time, so that the hang is a real one on the logger's worker.
//
// The meter goes on being polled at its period, every answer accepted and recorded; nothing
// reaches the logger while its stuck transfer is in flight; the logger's readouts are stale and
// its indicator says that it does not answer; after the hang its lines resume; no line of either
// file is lost or torn.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "controls/fake_controls.h"
#include "link/bounded_device_controller.h"
#include "program/program.h"
#include "recording/record_text.h"
#include "sim/sim_bench.h"
#include "testsupport/fake_time.h"
#include "testsupport/temp_dir.h"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using testing::SplitLines;
using testing::TempDir;

constexpr int kPeriodMs = 10;
// The bounded wait of this run: long enough that a transfer which does not hang always finishes
// within it on a loaded machine (sanitizer builds run side by side), so that only the hang fails.
constexpr auto kWait = 200ms;
// Fifteen times the bounded wait.
constexpr auto kHang = 3000ms;
constexpr int kHangTick = 40;

int totalPoints(FakeChart& chart) {
    int points = 0;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        points += chart.series(i).count();
    }
    return points;
}

class WedgeRun : public ::testing::Test {
  protected:
    WedgeRun() {
        window.clock.date = {2014, 6, 1};
        window.clock.time = {10, 0, 0, 0};
        bench.logger().setInput(1, sim::Waveform::sine(3.0, 2.0, 5.0));
        bench.logger().setInput(2, sim::Waveform::dc(1.5));
        bench.freqMeter().setInputFrequency(2'000'000.0);
        program.FormCreate();
    }

    void advance(int ms) {
        simClock.advance(ms);
        testing::AdvanceTimeOfDay(window.clock.time, ms);
    }
    std::string stamp() const {
        std::string s;
        AppendTimeStamp(s, window.clock.date, window.clock.time);
        return s;
    }

    TempDir dir{TempDir::Enter::Yes};
    FakeWindow window;
    sim::ManualClock simClock;
    sim::SimBench bench{simClock, 17};
    BoundedDeviceController devices{bench, kWait};
    Program program{window.controls(), window.services(), devices};
};

TEST_F(WedgeRun, TheMeterGoesOnAndTheLoggerResumesWithNoLineLostOrTorn) {
    window.QXLogger_StartStop.click();
    window.QXFrequencyMeter_StartStop.click();
    const std::string loggerFile = window.QXLogger_FileName.caption();
    const std::string meterFile = window.QXFrequencyMeter_FileName.caption();
    bench.plug(InstrumentKind::Logger);
    bench.plug(InstrumentKind::FreqMeter);
    sim::SimLogger& logger = bench.logger();

    std::vector<std::string> loggerStamps;
    std::vector<std::string> meterLines;
    FakeSeries& strip = window.AnalisatorChart.series(0);
    int ticksWhileStuck = 0;
    int meterAnswersWhileStuck = 0;
    int loggerLinesWhileStuck = 0;
    int sentWhileStuck = 0;
    bool sawStaleLook = false;
    int loggerLinesAfterHang = 0;
    bool hangSeen = false;
    bool hangOver = false;
    int tick = 0;
    // Bounded by ticks, not by time: the hang ends on its own after 3 s of real time.
    for (tick = 1; tick <= 2000 && loggerLinesAfterHang < 30; ++tick) {
        if (tick == kHangTick) {
            logger.hangAtTransfer(1, kHang);
        }
        advance(kPeriodMs);
        const bool stuckBefore = logger.hanging() > 0;
        const std::uint64_t transfersBefore = logger.transferCount();
        const int pointsBefore = totalPoints(window.QXLogger_OSC);
        window.QXLogger_MainTimer.fire();
        const bool loggerLine = totalPoints(window.QXLogger_OSC) != pointsBefore;
        if (loggerLine) {
            loggerStamps.push_back(stamp());
        }
        const bool stuck = stuckBefore && logger.hanging() > 0;
        if (stuck) {
            hangSeen = true;
            ++ticksWhileStuck;
            sentWhileStuck += static_cast<int>(logger.transferCount() - transfersBefore);
            loggerLinesWhileStuck += loggerLine ? 1 : 0;
            sawStaleLook = sawStaleLook || (window.QXLogger_VCH1.stale() &&
                                            window.QXLogger_Label.hint().find(kNotAnsweringHint) !=
                                                std::string::npos);
        } else if (hangSeen && logger.hanging() == 0) {
            hangOver = true;
        }
        if (hangOver && loggerLine) {
            ++loggerLinesAfterHang;
        }
        const int stripBefore = strip.count();
        window.QXFrequencyMeter_Timer.fire();
        const bool meterAnswer = strip.count() != stripBefore;
        if (meterAnswer) {
            // The strip starts over when full, so the state bit is read from the answer itself.
            const bool stateBit = (program.freqMeter().state().FreqMeter_MeasureFrame[2] & 1) != 0;
            meterLines.push_back(stamp() + window.QXFrequencyMeter_FreqEdit.text() + ";" +
                                 (stateBit ? "1" : "0") + "\r\n");
        }
        if (stuck) {
            meterAnswersWhileStuck += meterAnswer ? 1 : 0;
        }
        window.QXLogger_ValueTimer.fire();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPeriodMs));
    }
    program.FormDestroy();

    ASSERT_TRUE(hangOver) << "the hang ended and the logger answered again";
    EXPECT_GE(loggerLinesAfterHang, 30) << "the logger's lines resume";
    // The loop ticks every 10 ms or so: a 3 s hang spans well over a hundred ticks.
    EXPECT_GT(ticksWhileStuck, 50);
    EXPECT_EQ(meterAnswersWhileStuck, ticksWhileStuck) << "the meter is polled at its period";
    EXPECT_EQ(sentWhileStuck, 0) << "nothing is sent to the logger while its transfer is stuck";
    EXPECT_EQ(loggerLinesWhileStuck, 0);
    EXPECT_TRUE(sawStaleLook);
    EXPECT_FALSE(window.QXLogger_VCH1.stale());
    EXPECT_EQ(window.QXLogger_Label.hint().find(kNotAnsweringHint), std::string::npos);
    EXPECT_EQ(window.QXLogger_Label.fontColor(), colors::Green);

    EXPECT_EQ(SplitLines(dir.read(meterFile)), meterLines);
    const std::vector<std::string> lines = SplitLines(dir.read(loggerFile));
    ASSERT_EQ(lines.size(), loggerStamps.size());
    const std::regex shape("(\\d{8};\\d{9};)\\d{1,3};[-0-9,;]*\r\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, shape)) << lines[i];
        EXPECT_EQ(m[1].str(), loggerStamps[i]) << "line " << i;
    }
}

// Closing while a transfer hangs for good: the program and its devices go at once (a close that
// waited would hang this test for ever), the record file is whole by then, and the stuck worker
// ends as soon as its call lets go, here when the instrument is unplugged.
TEST(WedgeClose, ClosingWhileATransferHangsForGoodWaitsForNothing) {
    TempDir dir{TempDir::Enter::Yes};
    sim::ManualClock simClock;
    sim::SimBench bench{simClock, 19};
    std::string meterFile;
    {
        FakeWindow window;
        BoundedDeviceController devices{bench, kWait};
        Program program{window.controls(), window.services(), devices};
        program.FormCreate();
        window.QXFrequencyMeter_StartStop.click();
        meterFile = window.QXFrequencyMeter_FileName.caption();
        bench.plug(InstrumentKind::FreqMeter);
        for (int i = 0; i < 10; ++i) {
            simClock.advance(kPeriodMs);
            window.QXFrequencyMeter_Timer.fire();
        }
        bench.freqMeter().hangAtTransfer(1);
        simClock.advance(kPeriodMs);
        window.QXFrequencyMeter_Timer.fire();
        ASSERT_EQ(bench.freqMeter().hanging(), 1);
        program.FormDestroy();  // as the window's destruction does
    }
    EXPECT_EQ(bench.freqMeter().hanging(), 1) << "still stuck after everything closed";
    const std::string text = dir.read(meterFile);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the file is closed whole";
    bench.unplug(InstrumentKind::FreqMeter);
    JoinDeviceWorkers();
    EXPECT_EQ(bench.freqMeter().hanging(), 0);
}

}  // namespace
}  // namespace vantrel
