// The frequency meter's record line written through a real session.
#include <gtest/gtest.h>

#include "freqmeter/freq_record_line.h"
#include "testsupport/record_line_fixture.h"

namespace vantrel {
namespace {

using testing::kLastMillisecond;
using testing::kNextDay;
using testing::RecordLineTest;

struct MeterCase {
    LocalDate date;
    LocalTime time;
    std::int32_t frequency;
    bool state;
    const char* line;
};

// The date is written day first and the time down to milliseconds, each part padded to its full
// width: 9:07:03.045 becomes 090703045. The padding keeps 5, 45, 50 and 500 ms distinct.
TEST_F(RecordLineTest, MeterLine) {
    const MeterCase cases[] = {
        {{2013, 3, 5}, {9, 7, 3, 45}, 1000, true, "05032013;090703045;1000;1\r\n"},
        {{2014, 1, 1}, {0, 0, 0, 7}, 0, false, "01012014;000000007;0;0\r\n"},
        {{2013, 3, 5}, {9, 7, 3, 5}, -19000, true, "05032013;090703005;-19000;1\r\n"},
        {{2013, 3, 5}, {9, 7, 3, 50}, 11155000, false, "05032013;090703050;11155000;0\r\n"},
        {{2013, 3, 5}, {9, 7, 3, 500}, 2147483647, true, "05032013;090703500;2147483647;1\r\n"},
    };
    FreqRecordLine line(session, clock);
    std::string expected;
    // The cases share one session file, so the expected text grows by a line each time.
    for (const MeterCase& c : cases) {
        clock.date = c.date;
        clock.time = c.time;
        line.writeHead();
        EXPECT_EQ(file(), expected) << c.line;  // the line reaches the file whole at its end
        line.writeRest(c.frequency, c.state);
        expected += c.line;
        EXPECT_EQ(file(), expected) << c.line;
    }
}

// The first head is written in the last millisecond of the year. Were date and time read
// separately, it would pair 31122012 with the next day's 000000005.
TEST_F(RecordLineTest, MeterLinesAcrossMidnightTakeDateAndTimeFromOneReading) {
    FreqRecordLine line(session, clock);
    clock.script = {kLastMillisecond, kNextDay, kNextDay};
    line.writeHead();
    line.writeRest(455000, false);
    line.writeHead();
    line.writeRest(455001, true);
    EXPECT_EQ(file(), "31122012;235959999;455000;0\r\n01012013;000000005;455001;1\r\n");
}

// The fixture's session is already recording, so this one click stops it. Neither half of a line
// may reach the file afterwards.
TEST_F(RecordLineTest, MeterWritesNothingOnceStopped) {
    FreqRecordLine meter(session, clock);
    session.StartStopClick();
    meter.writeHead();
    meter.writeRest(1000, true);
    EXPECT_EQ(file(), "");
}

}  // namespace
}  // namespace vantrel
