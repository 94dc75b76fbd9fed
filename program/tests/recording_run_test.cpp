// A headless run of the whole program on the simulated logger and meter, both recording: every
// accepted answer gives exactly one line, in order and of the right shape, through failed
// transfers, mode changes and an instrument unplugged and plugged back in.
#include <gtest/gtest.h>

#include <regex>

#include "controls/fake_controls.h"
#include "program/program.h"
#include "recording/record_text.h"
#include "sim/sim_bench.h"
#include "testsupport/fake_time.h"
#include "testsupport/temp_dir.h"

namespace vantrel {
namespace {

using testing::SplitLines;
using testing::TempDir;

int totalPoints(FakeChart& chart) {
    int points = 0;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        points += chart.series(i).count();
    }
    return points;
}

// The values text a line must have for its status byte: voltages with two decimals at 8 bits,
// three at 10 bits, coefficients with three.
std::regex valuesShape(int status, char separator) {
    const std::string sep = separator == '.' ? "\\." : std::string(1, separator);
    const std::string v2 = "-?\\d+" + sep + "\\d{2}";
    const std::string v3 = "-?\\d+" + sep + "\\d{3}";
    const std::string& c = v3;
    if ((status & 0x02) != 0) {
        return std::regex(v2 + ";" + v2 + ";" + c + ";" + v2 + ";" + v2 + ";" + c);
    }
    if ((status & 0x04) == 0) {
        return std::regex(v3 + ";" + c + ";" + v3 + ";" + c);
    }
    return std::regex(v3 + ";" + v3 + ";" + c);
}

class RecordingRun : public ::testing::TestWithParam<char> {
  protected:
    RecordingRun() : window(GetParam()) {
        window.clock.date = {2013, 3, 5};
        window.clock.time = {9, 7, 3, 0};
        bench.logger().setInput(1, sim::Waveform::sine(3.0, 2.0, 5.0));
        bench.logger().setInput(2, sim::Waveform::dc(1.5));
        bench.freqMeter().setInputFrequency(11155000.0);
        bench.freqMeter().setCountJitter(3);
        program.FormCreate();
    }

    // Both clocks move on by one polling period.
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
    sim::SimBench bench{simClock, 11};
    Program program{window.controls(), window.services(), bench};
};

TEST_P(RecordingRun, EveryAcceptedAnswerGivesOneLineInOrder) {
    const char separator = GetParam();
    window.QXLogger_StartStop.click();
    window.QXFrequencyMeter_StartStop.click();
    const std::string loggerFile = window.QXLogger_FileName.caption();
    const std::string meterFile = window.QXFrequencyMeter_FileName.caption();
    bench.plug(InstrumentKind::Logger);
    bench.plug(InstrumentKind::FreqMeter);

    std::vector<std::string> loggerStamps;
    std::vector<std::string> meterLines;  // the whole line each accepted answer must give
    FakeSeries& strip = window.AnalisatorChart.series(0);
    for (int tick = 1; tick <= 90; ++tick) {
        switch (tick) {
            case 20:
                bench.logger().failTransfer(1);
                break;
            case 25:
                bench.freqMeter().failTransfer(1);
                break;
            case 40:
                bench.unplug(InstrumentKind::Logger);
                break;
            case 50:
                bench.plug(InstrumentKind::Logger);
                break;
            case 60:
                window.QXLogger_8bit.click();
                break;  // the logger answers the mode command
            case 65:
                window.QXLogger_Peak.click();
                break;
            case 70:
                bench.unplug(InstrumentKind::FreqMeter);
                break;
            case 76:
                bench.plug(InstrumentKind::FreqMeter);
                break;
            default:
                break;
        }
        advance(10);
        const int pointsBefore = totalPoints(window.QXLogger_OSC);
        window.QXLogger_MainTimer.fire();
        if (totalPoints(window.QXLogger_OSC) != pointsBefore) {
            loggerStamps.push_back(stamp());
        }
        const int stripBefore = strip.count();
        window.QXFrequencyMeter_Timer.fire();
        if (strip.count() != stripBefore) {
            meterLines.push_back(stamp() + window.QXFrequencyMeter_FreqEdit.text() + ";" +
                                 (strip.points.back() != 0.0 ? "1" : "0") + "\r\n");
        }
        if (tick == 20 || tick == 21) {
            // A fetch that failed leaves the label amber until the next line is written.
            EXPECT_EQ(window.QXLogger_FileName.fontColor(),
                      tick == 20 ? colors::Amber : colors::Green);
        }
        if (tick == 45 || tick == 73) {
            // Unplugged: the sessions go on recording into the same files; the label of the
            // absent instrument's session is amber (no lines come), the other's green.
            EXPECT_TRUE(program.loggerSession().isOpen());
            EXPECT_TRUE(program.freqMeterSession().isOpen());
            EXPECT_EQ(window.QXLogger_FileName.caption(), loggerFile);
            EXPECT_EQ(window.QXLogger_FileName.fontColor(),
                      tick == 45 ? colors::Amber : colors::Green);
            EXPECT_EQ(window.QXFrequencyMeter_FileName.fontColor(),
                      tick == 73 ? colors::Amber : colors::Green);
            EXPECT_EQ(window.QXFrequencyMeter_StartStop.caption(), "Стоп");
        }
    }
    program.FormDestroy();
    advance(10);
    window.QXLogger_MainTimer.fire();
    window.QXFrequencyMeter_Timer.fire();

    // Not vacuous: most ticks were accepted, some were not.
    EXPECT_GT(loggerStamps.size(), 60u);
    EXPECT_LT(loggerStamps.size(), 85u);
    EXPECT_GT(meterLines.size(), 70u);
    EXPECT_LT(meterLines.size(), 88u);
    EXPECT_EQ(dir.names(), (std::set<std::string>{loggerFile, meterFile}));

    EXPECT_EQ(SplitLines(dir.read(meterFile)), meterLines);

    const std::vector<std::string> lines = SplitLines(dir.read(loggerFile));
    ASSERT_EQ(lines.size(), loggerStamps.size());
    const std::regex head("(\\d{8};\\d{9};)(\\d{1,3});(.*)\r\n");
    bool sawEightBit = false, sawTenBit = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, head)) << lines[i];
        EXPECT_EQ(m[1].str(), loggerStamps[i]) << "line " << i;
        const int status = std::stoi(m[2].str());
        EXPECT_EQ(status & 0x18, 0x18) << lines[i];
        EXPECT_TRUE(std::regex_match(m[3].str(), valuesShape(status, separator))) << lines[i];
        ((status & 0x02) != 0 ? sawEightBit : sawTenBit) = true;
    }
    EXPECT_TRUE(sawEightBit);
    EXPECT_TRUE(sawTenBit);
}

INSTANTIATE_TEST_SUITE_P(BothLocales, RecordingRun, ::testing::Values(',', '.'));

}  // namespace
}  // namespace vantrel
