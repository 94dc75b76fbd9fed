// The observers beside the record files, on the whole program with the simulated bench: every
// line of both files is told as one reading with the line's time stamp and values (through mode
// changes and an unplug), readings are told with no file open too, and each instrument's
// presence is told with its serial number.
#include <gtest/gtest.h>

#include <vector>

#include "controls/fake_controls.h"
#include "numbers/format_fixed.h"
#include "program/program.h"
#include "recording/record_text.h"
#include "sim/sim_bench.h"
#include "testsupport/fake_time.h"
#include "testsupport/temp_dir.h"

namespace vantrel {
namespace {

using testing::SplitLines;
using testing::TempDir;

// Rebuilds, from what the observers are told, the exact text each record file should hold, so the
// tests can compare the two as whole lines. The fixture hands one recorder to the program in both
// observer roles, then drives the run by hand: each tick moves the clocks and fires both polling
// timers. Readings are sorted by source into two lists, and presence changes go into a third in
// order of arrival.
struct Told : ReadingObserver, InstrumentObserver {
    struct Presence {
        InstrumentKind kind;
        std::string serial;
        InstrumentPresence presence;
        bool operator==(const Presence&) const = default;
    };
    void reading(const Reading& r) override {
        // The line the reading stands for, in the comma locale.
        std::string line;
        AppendTimeStamp(line, r.at.date, r.at.time);
        if (r.status >= 0) {
            AppendDecimal(line, r.status);
        }
        for (std::size_t i = 0; i < r.count; ++i) {
            const ReadingValue& v = r.values[i];
            // The time stamp already ends in ';', so a line without a status (negative, as for the
            // meter) takes its first value straight after it. With a status, say 24, the first
            // value needs its own separator: "...;24;".
            if (r.status >= 0 || i > 0) {
                line += ';';
            }
            // Precision 0 marks a whole number, such as the meter's closing 1 or 0, written
            // without a decimal separator.
            if (v.precision == 0) {
                AppendDecimal(line, static_cast<long long>(v.value));
            } else {
                line += FormatFixed(v.value, v.precision, v.decimals, ',');
            }
        }
        (r.source == ReadingSource::Logger ? logger : meter).push_back(line + "\r\n");
    }
    void instrumentPresence(InstrumentKind kind, const std::string& serial,
                            InstrumentPresence presence) override {
        presences.push_back({kind, serial, presence});
    }
    std::vector<std::string> logger, meter;
    std::vector<Presence> presences;
};

class Observed : public ::testing::Test {
  protected:
    // The comma here must match the one passed to FormatFixed above, or the rebuilt lines would
    // differ from the files.
    Observed() : window(',') {
        window.clock.date = {2013, 3, 5};
        window.clock.time = {9, 7, 3, 0};
        bench.logger().setInput(1, sim::Waveform::sine(3.0, 2.0, 5.0));
        bench.logger().setInput(2, sim::Waveform::dc(1.5));
        bench.freqMeter().setInputFrequency(11155000.0);
        // Set before FormCreate, so the observers are in place before the form starts up.
        program.setObservers(&told, &told);
        program.FormCreate();
    }
    // The bench runs on simClock while time stamps come from the window's clock, so both move by
    // the same 10 ms before the timers fire.
    void tick() {
        simClock.advance(10);
        testing::AdvanceTimeOfDay(window.clock.time, 10);
        window.QXLogger_MainTimer.fire();
        window.QXFrequencyMeter_Timer.fire();
    }

    // Declared first, so the temporary directory is entered before the program exists and outlives
    // it.
    TempDir dir{TempDir::Enter::Yes};
    FakeWindow window;
    sim::ManualClock simClock;
    sim::SimBench bench{simClock, 11};
    Program program{window.controls(), window.services(), bench};
    Told told;
};

TEST_F(Observed, EveryLineIsToldAsOneReadingWithItsValues) {
    // Recording starts before plugging in: a reading taken with no file open is still told, and
    // would have no matching line.
    window.QXLogger_StartStop.click();
    window.QXFrequencyMeter_StartStop.click();
    bench.plug(InstrumentKind::Logger);
    bench.plug(InstrumentKind::FreqMeter);
    for (int t = 1; t <= 80; ++t) {
        if (t == 20) {
            bench.logger().failTransfer(1);
        } else if (t == 30) {
            window.QXLogger_8bit.click();
        } else if (t == 45) {
            window.QXLogger_Peak.click();
        } else if (t == 55) {
            bench.unplug(InstrumentKind::FreqMeter);
        } else if (t == 60) {
            bench.plug(InstrumentKind::FreqMeter);
        }
        tick();
    }
    // Closes both sessions before their files are read back.
    program.FormDestroy();
    const std::vector<std::string> loggerLines =
        SplitLines(dir.read(window.QXLogger_FileName.caption()));
    const std::vector<std::string> meterLines =
        SplitLines(dir.read(window.QXFrequencyMeter_FileName.caption()));
    // Guards against two empty lists comparing equal. The meter misses ticks 55 to 59, which still
    // leaves up to 75 lines.
    EXPECT_GT(loggerLines.size(), 60u);
    EXPECT_GT(meterLines.size(), 60u);
    EXPECT_EQ(told.logger, loggerLines);
    EXPECT_EQ(told.meter, meterLines);

    using P = Told::Presence;
    // The failed transfer at tick 20 and the mode changes add no entry; only plugging and
    // unplugging do.
    const std::vector<P> expected{
        {InstrumentKind::Logger, "SIM-L-0001", InstrumentPresence::Online},
        {InstrumentKind::FreqMeter, "SIM-F-0001", InstrumentPresence::Online},
        {InstrumentKind::FreqMeter, "SIM-F-0001", InstrumentPresence::Absent},
        {InstrumentKind::FreqMeter, "SIM-F-0001", InstrumentPresence::Online},
    };
    EXPECT_EQ(told.presences, expected);
}

TEST_F(Observed, ReadingsAreToldWithoutARecordFile) {
    bench.plug(InstrumentKind::Logger);
    bench.plug(InstrumentKind::FreqMeter);
    for (int t = 0; t < 20; ++t) {
        tick();
    }
    EXPECT_TRUE(dir.names().empty());
    // Two of the 20 ticks may pass without a reading. Comparing whole lines as text orders them by
    // time because the stamps are zero-padded and share one date.
    EXPECT_GE(told.logger.size(), 18u);
    EXPECT_GE(told.meter.size(), 18u);
    // The time stamps are the clock's readings of each tick, in order.
    EXPECT_LT(told.logger.front(), told.logger.back());
}

}  // namespace
}  // namespace vantrel
