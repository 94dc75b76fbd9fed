// The logger's record line written through a real session: the values by mode in both locales,
// the steps at which its pieces reach the file, lines without samples, midnight, a stopped session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "logger/logger_record_line.h"
#include "recording/record_reader.h"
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

TEST_F(RecordLineTest, LoggerPiecesReachTheFileAtTheirOwnSteps) {
    FakeLocale locale(',');
    LoggerRecordLine line(session, clock, locale);
    line.writeTimeStamp();
    EXPECT_EQ(file(), "05032013;090703045;");
    formValues(line, answer(26, 128, 64, 255, 0), 1.0f, 1.0f);
    EXPECT_EQ(file(), "05032013;090703045;");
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

// What the record line writes, the record reader reads back: every mode, switched from tick to
// tick (samples or none), with coefficients other than 1, in both locales. Each value must come
// back as the product the line was formed from, to the digits the line keeps.
TEST_F(RecordLineTest, ReaderReadsBackEveryModeTheLineWrites) {
    struct Rows : RecordSink {
        void row(const RecordRow& r) override { rows.push_back(r); }
        void problem(const RecordProblem& p) override { problems.push_back(RecordProblemText(p)); }
        std::vector<RecordRow> rows;
        std::vector<std::string> problems;
    };
    const std::uint8_t statuses[] = {26, 30, 24, 28, 29, 2, 27, 31, 25};
    const float c1 = 1.013f;
    const float c2 = 0.987f;
    for (const char separator : {',', '.'}) {
        testing::TempDir ownDir;
        FakeLabel ownLabel;
        FakeButton ownButton;
        RecordSession own{'v', ownLabel, ownButton, clock, ownDir.prefix()};
        own.StartStopClick();
        FakeLocale locale(separator);
        LoggerRecordLine line(own, clock, locale);
        std::mt19937 random(7);
        std::vector<CommandFrame> written;
        for (int tick = 0; tick < 200; ++tick) {
            const std::uint8_t status = statuses[static_cast<std::size_t>(tick) % 9];
            const auto byte = [&] { return static_cast<std::uint8_t>(random() & 0xFF); };
            const CommandFrame a = answer(status, byte(), byte(), byte(), byte());
            clock.time.millisecond = tick % 1000;
            line.writeTimeStamp();
            if (CarriesSamples(status)) {
                formValues(line, a, c1, c2);
            }
            line.writeRestAndLineEnd();
            written.push_back(a);
        }
        Rows out;
        std::string error;
        ASSERT_TRUE(ReadRecordFile(own.path(), {}, out, error)) << error;
        ASSERT_TRUE(out.problems.empty()) << out.problems.front();
        ASSERT_EQ(out.rows.size(), written.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            const RecordRow& r = out.rows[i];
            const CommandFrame& a = written[i];
            const LoggerDataValues v = DecodeLoggerData(a);
            EXPECT_EQ(r.time.millisecond, static_cast<int>(i % 1000));
            if (!CarriesSamples(a[2])) {
                EXPECT_EQ(r.layout, RecordLayout::NoSamples);
                continue;
            }
            ASSERT_EQ(r.status, a[2]);
            const LoggerMode mode = LoggerModeOf(a[2]);
            // Half a unit of the last digit kept: 2 or 3 decimals, at most 4 or 5 digits.
            const double step = IsEightBit(mode) ? 0.005 : 0.0005;
            const double significant = IsEightBit(mode) ? 1e-3 : 1e-4;
            std::vector<std::pair<RecordColumn, double>> expected;
            using C = RecordColumn;
            switch (mode) {
                case LoggerMode::EightBit:
                case LoggerMode::EightBitPeak:
                    expected = {{C::V1A, c1 * double{v.D3}},
                                {C::V1B, c1 * double{v.D4}},
                                {C::V2A, c2 * double{v.D5}},
                                {C::V2B, c2 * double{v.D6}}};
                    break;
                case LoggerMode::TenBit:
                    expected = {{C::V1A, c1 * double{v.U1}}, {C::V2A, c2 * double{v.U2}}};
                    break;
                case LoggerMode::TenBitPeakInput1:
                    expected = {{C::V1A, c1 * double{v.U1}}, {C::V1B, c1 * double{v.U2}}};
                    break;
                case LoggerMode::TenBitPeakInput2:
                    expected = {{C::V2A, c2 * double{v.U1}}, {C::V2B, c2 * double{v.U2}}};
                    break;
            }
            for (const auto& [column, value] : expected) {
                ASSERT_TRUE(r.has(column)) << i;
                EXPECT_NEAR(r.get(column), value,
                            std::max(step, std::abs(value) * significant) * 1.0001)
                    << i;
            }
            EXPECT_EQ(r.has(C::C1), mode != LoggerMode::TenBitPeakInput2) << i;
            EXPECT_EQ(r.has(C::C2), mode != LoggerMode::TenBitPeakInput1) << i;
        }
    }
}

}  // namespace
}  // namespace vantrel
