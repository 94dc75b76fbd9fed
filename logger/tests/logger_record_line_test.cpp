// The logger's record line written through a real session: the values by mode in both locales,
// the steps at which its pieces reach the file, lines without samples, midnight, a stopped session.
#include <gtest/gtest.h>

#include <algorithm>

#include "logger/logger_record_line.h"
#include "testsupport/record_line_fixture.h"

namespace vantrel {
namespace {

using testing::kAcrossMidnight;
using testing::kLastMillisecond;
using testing::kNextDay;
using testing::RecordLineTest;

std::string withSeparator(std::string text, char separator) {
    std::replace(text.begin(), text.end(), ',', separator);
    return text;
}

CommandFrame answer(std::uint8_t status, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5,
                    std::uint8_t b6) {
    CommandFrame f{1, 9, status, b3, b4, b5, b6, 0};
    SetFrameChecksum(f);
    return f;
}

// The values of an answer as the tick gives them: its status byte and its decoded data.
void formValues(LoggerRecordLine& line, const CommandFrame& a, float c1, float c2) {
    line.formValues(a[2], DecodeLoggerData(a), c1, c2);
}

struct LoggerCase {
    const char* mode;
    CommandFrame answer;
    float c1, c2;
    const char* values;  // written for a comma locale
};

TEST_F(RecordLineTest, LoggerLineByModeInBothLocales) {
    const LoggerCase cases[] = {
        {"8-bit", answer(26, 128, 64, 255, 0), 1.0f, 1.0f, "26;3,77;1,88;1,000;7,50;0,00;1,000"},
        {"8-bit, peak", answer(30, 100, 140, 30, 50), 1.0f, 1.0f,
         "30;2,94;4,12;1,000;0,88;1,47;1,000"},
        {"10-bit", answer(24, 0x00, 0x02, 0xFF, 0x03), 1.0f, 0.98f, "24;3,766;1,000;7,374;0,980"},
        {"10-bit, negative word", answer(24, 0x00, 0xFE, 0x00, 0x00), 1.0f, 1.0f,
         "24;-3,766;1,000;0,000;1,000"},
        {"10-bit, peak, input 1", answer(28, 0x90, 0x01, 0x58, 0x02), 1.0f, 0.5f,
         "28;2,942;4,413;1,000"},
        {"10-bit, peak, input 2", answer(29, 0x90, 0x01, 0x58, 0x02), 0.5f, 1.0f,
         "29;2,942;4,413;1,000"},
    };
    std::string expected;
    for (const char separator : {',', '.'}) {
        FakeLocale locale(separator);
        LoggerRecordLine line(session, clock, locale);
        for (const LoggerCase& c : cases) {
            line.writeTimeStamp();
            formValues(line, c.answer, c.c1, c.c2);
            line.writeRestAndLineEnd();
            expected += "05032013;090703045;" + withSeparator(c.values, separator) + "\r\n";
            ASSERT_EQ(file(), expected) << c.mode << ", separator " << separator;
        }
    }
}

// The line reaches the file whole at its end, none of it before: a program following the file
// never reads a part of a line.
TEST_F(RecordLineTest, LoggerLineReachesTheFileWholeAtItsEnd) {
    FakeLocale locale(',');
    LoggerRecordLine line(session, clock, locale);
    line.writeTimeStamp();
    EXPECT_EQ(file(), "");
    formValues(line, answer(26, 128, 64, 255, 0), 1.0f, 1.0f);
    EXPECT_EQ(file(), "");
    line.writeRestAndLineEnd();
    EXPECT_EQ(file(), "05032013;090703045;26;3,77;1,88;1,000;7,50;0,00;1,000\r\n");
}

// An accepted answer without samples writes the time stamp and the line end, nothing between;
// values formed in an earlier tick never reappear.
TEST_F(RecordLineTest, LoggerLineWithoutSamplesIsTheBareTimeStamp) {
    FakeLocale locale(',');
    LoggerRecordLine line(session, clock, locale);
    line.writeTimeStamp();
    formValues(line, answer(26, 128, 64, 255, 0), 1.0f, 1.0f);
    line.writeRestAndLineEnd();
    clock.time.millisecond = 95;
    line.writeTimeStamp();  // S = 2: no samples, so no values text is formed
    line.writeRestAndLineEnd();
    EXPECT_EQ(file(),
              "05032013;090703045;26;3,77;1,88;1,000;7,50;0,00;1,000\r\n"
              "05032013;090703095;\r\n");
}

// Mended: the date and the time of a line used to be two readings of the clock, so a line taken
// across midnight carried the old date with the new day's time, a whole day off. Two ticks, the
// clock reading 23:59:59.999 and then 00:00:00.005 of the next day: each line carries the date of
// its own reading.
TEST_F(RecordLineTest, LoggerLinesAcrossMidnightTakeDateAndTimeFromOneReading) {
    FakeLocale locale(',');
    LoggerRecordLine line(session, clock, locale);
    clock.script = {kLastMillisecond, kNextDay, kNextDay};
    for (int tick = 0; tick < 2; ++tick) {
        line.writeTimeStamp();
        line.writeRestAndLineEnd();
    }
    EXPECT_EQ(file(), kAcrossMidnight);
}

TEST_F(RecordLineTest, LoggerWritesNothingOnceStopped) {
    FakeLocale locale(',');
    LoggerRecordLine logger(session, clock, locale);
    session.StartStopClick();
    logger.writeTimeStamp();
    formValues(logger, answer(26, 128, 64, 255, 0), 1.0f, 1.0f);
    logger.writeRestAndLineEnd();
    EXPECT_EQ(file(), "");
}

}  // namespace
}  // namespace vantrel
