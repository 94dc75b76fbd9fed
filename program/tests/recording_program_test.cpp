// Recording in the whole program: the two Start/Stop buttons, the files they create in the
// current directory, and the window's destruction.
#include <gtest/gtest.h>
#include <sys/file.h>

#include "controls/fake_controls.h"
#include "program/program.h"
#include "sim/sim_bench.h"
#include "testsupport/temp_dir.h"

namespace vantrel {
namespace {

using testing::TempDir;

bool lockableByOthers(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

class ProgramRecording : public ::testing::Test {
  protected:
    ProgramRecording() { program.FormCreate(); }

    TempDir dir{TempDir::Enter::Yes};  // the program records into the current directory
    FakeWindow window;                 // its clock: 15 September 2012, 17:25:46
    sim::ManualClock simClock;
    sim::SimBench bench{simClock, 7};
    Program program{window.controls(), window.services(), bench};
};

TEST_F(ProgramRecording, ButtonsStartAndStopIndependentSessions) {
    EXPECT_EQ(window.QXLogger_FileName.caption(), "noname");
    EXPECT_EQ(window.QXFrequencyMeter_FileName.caption(), "noname");
    const Color layoutColor = window.QXLogger_FileName.fontColor();

    bench.plug(InstrumentKind::Logger);
    bench.plug(InstrumentKind::FreqMeter);
    window.QXLogger_StartStop.click();
    EXPECT_EQ(window.QXLogger_FileName.caption(), "v15092012172546.csv");
    EXPECT_EQ(window.QXLogger_FileName.fontColor(), colors::Green);
    EXPECT_EQ(window.QXLogger_StartStop.caption(), "Стоп");
    EXPECT_EQ(window.QXFrequencyMeter_FileName.caption(), "noname");
    EXPECT_EQ(window.QXFrequencyMeter_FileName.fontColor(), layoutColor);
    EXPECT_EQ(window.QXFrequencyMeter_StartStop.caption(), "Старт");

    // Both sessions in the same second: two files whose names differ in the first letter.
    window.QXFrequencyMeter_StartStop.click();
    EXPECT_EQ(window.QXFrequencyMeter_FileName.caption(), "f15092012172546.csv");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"v15092012172546.csv", "f15092012172546.csv"}));

    window.QXLogger_StartStop.click();
    EXPECT_FALSE(program.loggerSession().isOpen());
    EXPECT_TRUE(program.freqMeterSession().isOpen());
    EXPECT_EQ(window.QXLogger_FileName.caption(), "v15092012172546.csv");
    EXPECT_EQ(window.QXLogger_FileName.fontColor(), colors::Red);
    EXPECT_EQ(window.QXLogger_StartStop.caption(), "Старт");
    EXPECT_EQ(window.QXFrequencyMeter_FileName.fontColor(), colors::Green);

    // A new logger start within the same second keeps the file just closed.
    window.QXLogger_StartStop.click();
    EXPECT_EQ(window.QXLogger_FileName.caption(), "v15092012172546-2.csv");
    EXPECT_EQ(dir.names().size(), 3u);
}

// A recording started with its instrument absent says so from its first moment: amber, and the
// hint's "нет данных от прибора"; with the instrument plugged in it starts green.
TEST_F(ProgramRecording, ARecordingStartedWithoutItsInstrumentIsAmberFromTheStart) {
    struct Case {
        InstrumentKind kind;
        FakeButton& button;
        FakeLabel& label;
    };
    for (const Case& c :
         {Case{InstrumentKind::Logger, window.QXLogger_StartStop, window.QXLogger_FileName},
          Case{InstrumentKind::FreqMeter, window.QXFrequencyMeter_StartStop,
               window.QXFrequencyMeter_FileName}}) {
        for (const bool plugged : {false, true}) {
            if (plugged) {
                bench.plug(c.kind);
            }
            c.button.click();
            ASSERT_EQ(c.button.caption(), "Стоп");
            EXPECT_EQ(c.label.fontColor(), plugged ? colors::Green : colors::Amber);
            EXPECT_EQ(c.label.hint().find("нет данных от прибора") != std::string::npos, !plugged);
            c.button.click();  // the next start in the same second takes a numbered name
        }
    }
}

TEST_F(ProgramRecording, WindowDestructionClosesBothFiles) {
    window.QXLogger_StartStop.click();
    window.QXFrequencyMeter_StartStop.click();
    EXPECT_FALSE(lockableByOthers(dir.path() / "v15092012172546.csv"));
    EXPECT_FALSE(lockableByOthers(dir.path() / "f15092012172546.csv"));

    program.FormDestroy();

    EXPECT_FALSE(program.loggerSession().isOpen());
    EXPECT_FALSE(program.freqMeterSession().isOpen());
    EXPECT_TRUE(lockableByOthers(dir.path() / "v15092012172546.csv"));
    EXPECT_TRUE(lockableByOthers(dir.path() / "f15092012172546.csv"));
}

// The midnight mend on the whole program: the meter records on the bench while the clock reads
// 23:59:59.999 and then 00:00:00.005 of the next day; each line carries the date of its own
// reading (two readings used to pair the old date with the new day's time).
TEST_F(ProgramRecording, LinesAcrossMidnightCarryTheDateOfTheirOwnReading) {
    window.clock.date = {2012, 12, 31};
    window.clock.time = {23, 59, 59, 990};
    window.QXFrequencyMeter_StartStop.click();
    ASSERT_EQ(window.QXFrequencyMeter_FileName.caption(), "f31122012235959.csv");
    const LocalDateTime nextDay{{2013, 1, 1}, {0, 0, 0, 5}};
    window.clock.script = {{{2012, 12, 31}, {23, 59, 59, 999}}, nextDay};
    window.clock.date = nextDay.date;
    window.clock.time = nextDay.time;
    bench.plug(InstrumentKind::FreqMeter);
    for (int tick = 0; tick < 10; ++tick) {
        simClock.advance(50);
        window.QXFrequencyMeter_Timer.fire();
    }
    const std::vector<std::string> lines = testing::SplitLines(dir.read("f31122012235959.csv"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 19), "31122012;235959999;");
    EXPECT_EQ(lines[1].substr(0, 19), "01012013;000000005;");
}

}  // namespace
}  // namespace vantrel
