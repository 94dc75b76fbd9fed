// The record reader: every layout in both separators, bad lines by kind with their line
// numbers, whole lines only whatever the block boundaries, and a file followed while a real
// record session appends to it, cuts it back or is replaced.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/fake_controls.h"
#include "recording/record_reader.h"
#include "recording/record_session.h"
#include "testsupport/temp_dir.h"

namespace vantrel {
namespace {

using C = RecordColumn;

// Keeps a copy of each row and problem in order of arrival. The two lists are separate, so a test
// can check the order within each but not how rows and problems interleave.
struct Collect : RecordSink {
    void row(const RecordRow& r) override { rows.push_back(r); }
    void problem(const RecordProblem& p) override { problems.push_back(p); }
    std::vector<RecordRow> rows;
    std::vector<RecordProblem> problems;
};

// One good line and what it must decode to. A status of -1 stands for a line that has no status
// field.
struct LineCase {
    const char* line;
    RecordLayout layout;
    int status;
    std::vector<std::pair<C, double>> values;  // every column the line holds
};

TEST(DecodeRecordLine, EveryLayoutInBothSeparators) {
    // The samples are written with a decimal comma; fields are parted by semicolons, so a comma
    // has no other use here. Status 250 is 26 with bits 5 to 7 set (250 - 224 = 26), hence the
    // same layout as the first case. The lowest 32-bit integer is still a good frequency.
    const LineCase cases[] = {
        {"05032013;090703045;26;3,77;1,88;1,000;7,50;0,00;1,000",
         RecordLayout::EightBit,
         26,
         {{C::V1A, 3.77}, {C::V1B, 1.88}, {C::C1, 1}, {C::V2A, 7.5}, {C::V2B, 0}, {C::C2, 1}}},
        {"05032013;090703045;30;2,94;4,12;1,000;0,88;1,47;1,000",
         RecordLayout::EightBitPeak,
         30,
         {{C::V1A, 2.94}, {C::V1B, 4.12}, {C::C1, 1}, {C::V2A, 0.88}, {C::V2B, 1.47}, {C::C2, 1}}},
        {"05032013;090703045;24;-3,766;1,000;7,374;0,980",
         RecordLayout::TenBit,
         24,
         {{C::V1A, -3.766}, {C::C1, 1}, {C::V2A, 7.374}, {C::C2, 0.98}}},
        {"05032013;090703045;28;2,942;4,413;1,000",
         RecordLayout::TenBitPeakInput1,
         28,
         {{C::V1A, 2.942}, {C::V1B, 4.413}, {C::C1, 1}}},
        {"05032013;090703045;29;2,942;4,413;1,000",
         RecordLayout::TenBitPeakInput2,
         29,
         {{C::V2A, 2.942}, {C::V2B, 4.413}, {C::C2, 1}}},
        // Large products switch to scientific form, and the bits 5..7 of S are free.
        {"05032013;090703045;250;1,235E5;1,88;1234,000;NAN;-INF;1,000",
         RecordLayout::EightBit,
         250,
         {{C::V1A, 123500},
          {C::V1B, 1.88},
          {C::C1, 1234},
          {C::V2A, NAN},
          {C::V2B, -INFINITY},
          {C::C2, 1}}},
        {"05032013;090703045;", RecordLayout::NoSamples, -1, {}},
        {"05032013;090703045;1000;1",
         RecordLayout::Meter,
         -1,
         {{C::Frequency, 1000}, {C::State, 1}}},
        {"05032013;090703045;-2147483648;0",
         RecordLayout::Meter,
         -1,
         {{C::Frequency, -2147483648.0}, {C::State, 0}}},
    };
    // The second pass turns each comma into a point, 3,77 into 3.77, and expects the same values.
    // Lines without decimals are simply decoded twice.
    for (const char separator : {',', '.'}) {
        for (const LineCase& c : cases) {
            std::string line = c.line;
            std::replace(line.begin(), line.end(), ',', separator);
            // Zero means that no separator is known yet; the decoder fills it in from the line. It
            // is reset for each case, or the comma of one pass would make the points of the next a
            // fault.
            char fileSeparator = 0;
            RecordRow row;
            RecordProblem problem;
            ASSERT_TRUE(DecodeRecordLine(line, fileSeparator, row, problem))
                << line << ": " << RecordProblemText(problem);
            EXPECT_EQ(row.layout, c.layout) << line;
            EXPECT_EQ(row.status, c.status) << line;
            EXPECT_EQ(row.date.year, 2013);
            EXPECT_EQ(row.time.millisecond, 45);
            std::uint16_t present = 0;
            for (const auto& [column, value] : c.values) {
                // One bit for each expected column, at the position of its enum value. Comparing
                // the whole mask below also catches a column the line does not hold, such as V1A
                // in a line with peaks of input 2 only.
                present = static_cast<std::uint16_t>(present | 1U << static_cast<int>(column));
                // NaN compares unequal even to itself, so it needs its own check; the infinity
                // goes through the ordinary comparison.
                if (std::isnan(value)) {
                    EXPECT_TRUE(std::isnan(row.get(column))) << line;
                } else {
                    EXPECT_DOUBLE_EQ(row.get(column), value)
                        << line << " " << RecordColumnInfoOf(column).name;
                }
            }
            EXPECT_EQ(row.present, present) << line;
            // Lines of these two layouts hold no decimals and so cannot tell the separator.
            if (c.layout != RecordLayout::NoSamples && c.layout != RecordLayout::Meter) {
                EXPECT_EQ(fileSeparator, separator) << line;
            }
        }
    }
}

struct BadCase {
    const char* line;
    RecordProblemKind kind;
};

TEST(DecodeRecordLine, RefusesWhatTheProgramNeverWrites) {
    using K = RecordProblemKind;
    const BadCase cases[] = {
        {"", K::NotRecordLine},
        {"time,v1,v2", K::NotRecordLine},
        {"05032013;090703045", K::NotRecordLine},
        {"05032013;090703045;x", K::NotRecordLine},
        {"05032013;09070304;1000;1", K::NotRecordLine},                 // 8-digit time
        {"05032013;090703045;24;3,766;1,000;7,374", K::NotRecordLine},  // 10-bit needs 4 fields
        {"05032013;090703045;2;3,77;1,88;1,000;7,50;0,00;1,000", K::NotRecordLine},  // no samples
        {"05032013;090703045;256;3,77;1,88;1,000;7,50;0,00;1,000", K::NotRecordLine},
        {"05032013;090703045;26;3,77;1,88;1,000;7,50;0,00;1,000;", K::NotRecordLine},
        {"05032013;090703045;1000;2", K::BadNumber},
        {"05032013;090703045;10,5;1", K::BadNumber},
        {"05032013;090703045;99999999999;1", K::BadNumber},
        {"05032013;090703045;26;3,7;1,88;1,000;7,50;0,00;1,000", K::BadNumber},  // decimals
        {"05032013;090703045;24;3,766;1,00;7,374;0,980", K::BadNumber},
        {"05032013;090703045;24;3,;1,000;7,374;0,980", K::BadNumber},
        {"05032013;090703045;24;+3,766;1,000;7,374;0,980", K::BadNumber},
        {"05032013;090703045;24;3,766;1,000;7.374;0,980", K::MixedSeparators},
        {"31022013;090703045;1000;1", K::BadDate},
        {"29022013;090703045;1000;1", K::BadDate},
        {"05132013;090703045;1000;1", K::BadDate},
        {"05032013;240000000;1000;1", K::BadDate},
        {"05032013;236000000;1000;1", K::BadDate},
        {"05032013;090703045;1000;1\x01", K::NotText},
        {"05032013;09\xD0\x90"
         "703045;1000;1",
         K::NotText},
    };
    for (const BadCase& c : cases) {
        // Fresh for each line, so that a separator found in one bad line has no say in the next.
        char separator = 0;
        RecordRow row;
        RecordProblem problem;
        EXPECT_FALSE(DecodeRecordLine(c.line, separator, row, problem)) << c.line;
        EXPECT_EQ(problem.kind, c.kind) << c.line << ": " << RecordProblemText(problem);
    }
    char separator = 0;
    RecordRow row;
    RecordProblem problem;
    // The far edge of what is accepted: 29 February exists in 2012, though it was refused above
    // for 2013, and 23:59:59.999 is the last millisecond of a day.
    EXPECT_TRUE(DecodeRecordLine("29022012;235959999;1000;1", separator, row, problem));
}

// A file of every layout with mode changes between lines.
const std::string kMixedFile =
    "05032013;090703045;26;3,77;1,88;1,000;7,50;0,00;1,000\r\n"
    "05032013;090703055;\r\n"
    "05032013;090703065;24;3,766;1,000;7,374;0,980\r\n"
    "05032013;090703075;28;2,942;4,413;1,000\r\n"
    "05032013;090703085;29;2,942;4,413;1,000\r\n"
    "05032013;090703095;30;2,94;4,12;1,000;0,88;1,47;1,000\r\n";

TEST(RecordReader, WholeLinesOnlyWhateverTheBlocks) {
    // The file fed in one piece is the reference for the same file fed in blocks below.
    Collect whole;
    RecordReader once;
    once.feed(kMixedFile, whole);
    once.finish(whole);
    ASSERT_EQ(whole.rows.size(), 6U);
    EXPECT_TRUE(whole.problems.empty());
    EXPECT_EQ(whole.rows[5].lineNumber, 6U);
    // The end offset counts the CR LF, so that of the last row is the size of the file.
    EXPECT_EQ(whole.rows[5].endOffset, kMixedFile.size());
    // The times run from 45 to 95 ms in steps of 10, so the first and last stamps are 50 apart.
    EXPECT_EQ(whole.rows[5].stamp - whole.rows[0].stamp, 50);
    EXPECT_EQ(once.decimalSeparator(), ',');

    // From single bytes, where each CR is parted from its LF, to blocks longer than the shortest
    // line, which is 21 bytes with its line end.
    for (std::size_t block = 1; block <= 23; ++block) {
        Collect parts;
        RecordReader reader;
        for (std::size_t at = 0; at < kMixedFile.size(); at += block) {
            reader.feed(std::string_view(kMixedFile).substr(at, block), parts);
            // Never a row past the bytes fed, never a row of a line not yet ended.
            ASSERT_LE(reader.consumedBytes(), at + block);
            // The rows given so far must equal the line feeds fed so far, so a row may come
            // neither early nor a block late. The end is clamped because the last block may be
            // shorter than the others.
            ASSERT_EQ(parts.rows.size(),
                      static_cast<std::size_t>(std::count(
                          kMixedFile.begin(),
                          kMixedFile.begin() +
                              static_cast<std::ptrdiff_t>(std::min(at + block, kMixedFile.size())),
                          '\n')));
        }
        reader.finish(parts);
        // Stops here on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(parts.rows.size(), whole.rows.size()) << "block " << block;
        EXPECT_TRUE(parts.problems.empty()) << "block " << block;
        for (std::size_t i = 0; i < parts.rows.size(); ++i) {
            EXPECT_EQ(parts.rows[i].layout, whole.rows[i].layout);
            EXPECT_EQ(parts.rows[i].value, whole.rows[i].value);
        }
    }
}

// A whole file as bytes, with the number of rows and the exact list of problems expected. Line
// numbers start at 1; 0 marks a fault of the file as a whole.
struct FileCase {
    const char* name;
    std::string bytes;
    std::size_t rows;
    std::vector<std::pair<std::uint64_t, RecordProblemKind>> problems;
};

TEST(RecordReader, ReportsEachFaultWithItsLineAndReadsTheRest) {
    using K = RecordProblemKind;
    // Repeating this line gives equal stamps, which are not out of order: two of them before a
    // torn line bring only the torn line's problem.
    const std::string good = "05032013;090703045;1000;1\r\n";
    const std::string comma = "05032013;090703045;24;3,766;1,000;7,374;0,980\r\n";
    const std::string point = "05032013;090703046;24;3.766;1.000;7.374;0.980\r\n";
    // A line counts as ended only by its LF, so one that stops after the CR is torn. An unended
    // line that is not text or is too long is reported as that and not as torn. A refused line
    // costs its own row only, while a line out of order is reported and still kept as a row, which
    // makes 3 rows there. The binary case gives its length, 11, because its bytes include zeros
    // that would end a plain C string.
    const FileCase cases[] = {
        {"empty", "", 0, {{0, K::EmptyFile}}},
        {"torn last line", good + good + "05032013;0907", 2, {{3, K::TornLastLine}}},
        {"torn after the CR", good + "05032013;090703045;1000;1\r", 1, {{2, K::TornLastLine}}},
        {"mixed separators", comma + point + comma, 2, {{2, K::MixedSeparators}}},
        {"out of order",
         "05032013;090703045;1000;1\r\n05032013;090703044;1000;1\r\n" + good,
         3,
         {{2, K::OutOfOrder}}},
        {"another program's CSV",
         "time,value\n1,2\n",
         0,
         {{1, K::NotRecordLine}, {2, K::NotRecordLine}, {0, K::NoRecordLines}}},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\n",
                     11) +
             good,
         1,
         {{1, K::NotText}}},
        {"line too long", std::string(5000, '7') + "\r\n" + good, 1, {{1, K::LineTooLong}}},
        {"binary without a line feed",
         std::string("\0\0\0\xff\xfe", 5),
         0,
         {{1, K::NotText}, {0, K::NoRecordLines}}},
        {"a torn line alone", "05032013;0907", 0, {{1, K::TornLastLine}, {0, K::NoRecordLines}}},
        {"no line end and longer than a line",
         good + std::string(3000, '1'),
         1,
         {{2, K::LineTooLong}}},
        {"bare LF line ends", "05032013;090703045;1000;1\n05032013;090703046;1000;0\n", 2, {}},
    };
    for (const FileCase& c : cases) {
        Collect out;
        RecordReader reader;
        reader.feed(c.bytes, out);
        // Only here does the reader learn that no more bytes will come, which it must know to call
        // a last line torn.
        reader.finish(out);
        EXPECT_EQ(out.rows.size(), c.rows) << c.name;
        // The count must match before the loop indexes both lists; the loop then also fixes the
        // order of the problems.
        ASSERT_EQ(out.problems.size(), c.problems.size()) << c.name;
        for (std::size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_EQ(out.problems[i].lineNumber, c.problems[i].first) << c.name;
            EXPECT_EQ(out.problems[i].kind, c.problems[i].second)
                << c.name << ": " << RecordProblemText(out.problems[i]);
        }
    }
}

// Files of a window that read a line's date and time one after the other: the line begun
// just before midnight has the old date and the new day's time. It is read as the new day's;
// a clock put back within a day (the end of summer time) stays a line out of order.
TEST(RecordReader, TheLineThatStraddlesMidnightIsTheNewDays) {
    Collect out;
    RecordReader reader;
    reader.feed(
        "01012014;235959950;1000;0\r\n"
        "01012014;000000000;1001;0\r\n"
        "02012014;000000050;1002;0\r\n"
        "31122014;235959990;1003;0\r\n"
        "31122014;000000010;1004;0\r\n"
        "25102026;025959000;1005;0\r\n"
        "25102026;020000000;1006;0\r\n",
        out);
    reader.finish(out);
    ASSERT_EQ(out.rows.size(), 7U);
    const auto dayOf = [&](std::size_t i) {
        const LocalDate& d = out.rows[i].date;
        return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
    };
    EXPECT_EQ(dayOf(1), "2014-1-2");
    // The stamp has to move along with the date, or the row would carry two different moments.
    EXPECT_EQ(out.rows[1].stamp, LocalMilliseconds({2014, 1, 2}, {0, 0, 0, 0}));
    EXPECT_EQ(dayOf(2), "2014-1-2");
    EXPECT_EQ(dayOf(4), "2015-1-1") << "into the next year";
    EXPECT_EQ(dayOf(6), "2026-10-25");
    // The two lines moved to the next day are no faults, so just the clock put back is reported.
    ASSERT_EQ(out.problems.size(), 1U);
    EXPECT_EQ(out.problems[0].lineNumber, 7U);
    EXPECT_EQ(out.problems[0].kind, RecordProblemKind::OutOfOrder);
}

TEST(RecordReader, GivenSeparatorRefusesTheOther) {
    Collect out;
    // With the separator given beforehand, even the first line of the file can be refused; without
    // it that line would have set the comma.
    RecordReader reader({'.'});
    reader.feed("05032013;090703045;24;3,766;1,000;7,374;0,980\r\n", out);
    // The problem comes from feeding the line; finish is not called, so no fault of the whole file
    // can add to the count.
    ASSERT_EQ(out.problems.size(), 1U);
    EXPECT_EQ(out.problems[0].kind, RecordProblemKind::MixedSeparators);
    // The message carries the line number and the first field that has the other separator.
    EXPECT_EQ(RecordProblemText(out.problems[0]), "строка 1: другой десятичный разделитель: 3,766");
}

TEST(LocalMilliseconds, RoundTripsAcrossLeapDaysAndYears) {
    // The moments lie where calendar arithmetic tends to slip: a leap day, the day after the leap
    // day of 2000, and the last millisecond of 1969. That one has the stamp -1, which a division
    // rounding towards zero would put into 1 January 1970.
    const LocalDateTime moments[] = {
        {{1970, 1, 1}, {0, 0, 0, 0}},        {{2013, 3, 5}, {9, 7, 3, 45}},
        {{2012, 2, 29}, {23, 59, 59, 999}},  {{2000, 3, 1}, {0, 0, 0, 1}},
        {{1969, 12, 31}, {23, 59, 59, 999}}, {{9999, 12, 31}, {12, 0, 0, 0}},
    };
    for (const LocalDateTime& m : moments) {
        const LocalDateTime back = LocalDateTimeOf(LocalMilliseconds(m.date, m.time));
        EXPECT_EQ(back.date.year, m.date.year);
        EXPECT_EQ(back.date.month, m.date.month);
        EXPECT_EQ(back.date.day, m.date.day);
        EXPECT_EQ(back.time.hour, m.time.hour);
        EXPECT_EQ(back.time.millisecond, m.time.millisecond);
    }
    // Neighbouring moments on both sides of midnight differ by exactly one millisecond.
    EXPECT_EQ(LocalMilliseconds({2013, 3, 6}, {0, 0, 0, 0}) -
                  LocalMilliseconds({2013, 3, 5}, {23, 59, 59, 999}),
              1);
    // Fixes the zero point at the start of 1970: one day is 24 * 3600 * 1000 ms. The round trips
    // above would hold with another zero point too.
    EXPECT_EQ(LocalMilliseconds({1970, 1, 2}, {0, 0, 0, 0}), 86'400'000);
}

// A session gets the pieces of its lines as the acquisition tick gives them and hands each line
// to the file whole: the follower sees nothing of a line until it is whole, then the line.
TEST(RecordFileReader, FollowsAGrowingFileLineByLine) {
    testing::TempDir dir;
    FakeLabel label;
    FakeButton button;
    FakeClock clock;
    clock.date = {2013, 3, 5};
    clock.time = {9, 7, 3, 45};
    RecordSession session('f', label, button, clock, dir.prefix());
    session.StartStopClick();
    // The follower opens the session's path, so there is no point in going on without a file.
    ASSERT_TRUE(session.isOpen());

    RecordFileReader follower;
    std::string error;
    ASSERT_TRUE(follower.open(session.path(), error)) << error;
    Collect out;
    // A new session has written nothing yet, so the follower is at the end at once and gives no
    // fault for an empty file.
    EXPECT_EQ(follower.readSome(out), RecordFileReader::Step::AtEnd);
    for (int i = 0; i < 5; ++i) {
        session.beginLine();
        // The digit i completes the nine digits of the time, so the five lines are one millisecond
        // apart.
        session.write("05032013;09070304" + std::to_string(i) + ";");
        EXPECT_EQ(follower.readSome(out), RecordFileReader::Step::AtEnd);
        session.write(std::to_string(1000 + i) + ";1");
        follower.readSome(out);
        // All the fields have been written, but without endLine the row must not show: still i
        // rows, one more after the line is ended.
        EXPECT_EQ(out.rows.size(), static_cast<std::size_t>(i));
        session.endLine();
        follower.readSome(out);
        ASSERT_EQ(out.rows.size(), static_cast<std::size_t>(i) + 1);
        EXPECT_EQ(out.rows.back().get(C::Frequency), 1000 + i);
    }
    // A line begun and then dropped never reaches the file; the follower reads on from the
    // last whole line without a fault.
    session.beginLine();
    session.write("05032013;090703050;");
    follower.readSome(out);
    session.beginLine();  // the unfinished line is dropped
    session.write("05032013;090703051;1005;0");
    session.endLine();
    follower.readSome(out);
    follower.readSome(out);
    // Five rows from the loop and the line at 51 ms; the dropped one at 50 ms has left no trace.
    ASSERT_EQ(out.rows.size(), 6U);
    EXPECT_EQ(out.rows.back().time.millisecond, 51);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(out.problems.empty()) << RecordProblemText(out.problems.front());
    session.StartStopClick();
    // The session has stopped between lines, so the end of the follow finds no torn last line.
    follower.finish(out);
    EXPECT_TRUE(out.problems.empty());
}

TEST(RecordFileReader, ShrunkOrReplacedFileEndsTheFollowKeepingWhatWasRead) {
    testing::TempDir dir;
    const std::string path = (dir.path() / "f05032013090703.csv").string();
    const std::string lines = "05032013;090703045;1000;1\r\n05032013;090703046;1001;1\r\n";
    // The first pass cuts the file shorter, the second puts another file under its name. Each
    // starts from the same two lines, 54 bytes, and a new follower.
    for (const bool replace : {false, true}) {
        { std::ofstream(path, std::ios::binary | std::ios::trunc) << lines; }
        RecordFileReader follower;
        std::string error;
        ASSERT_TRUE(follower.open(path, error)) << error;
        Collect out;
        EXPECT_EQ(follower.readSome(out), RecordFileReader::Step::Read);
        if (replace) {
            // The new file is twice as long as the old one, so by its size alone it would pass for
            // a file that has grown.
            std::filesystem::remove(path);
            std::ofstream(path, std::ios::binary) << lines << lines;
        } else {
            // Ten bytes is less than the 54 already read, so the follower's position now lies past
            // the end.
            std::filesystem::resize_file(path, 10);
        }
        const auto expected =
            replace ? RecordFileReader::Step::Replaced : RecordFileReader::Step::Shrank;
        EXPECT_EQ(follower.readSome(out), expected);
        // The step stays the same on further calls, but the problem goes to the sink just once, as
        // the count below shows.
        EXPECT_EQ(follower.readSome(out), expected);  // told once
        // The rows read before stay, and none of the four lines in the new file is added.
        EXPECT_EQ(out.rows.size(), 2U);
        ASSERT_EQ(out.problems.size(), 1U);
        EXPECT_EQ(out.problems[0].kind,
                  replace ? RecordProblemKind::FileReplaced : RecordProblemKind::FileShrank);
    }
}

// A line longer than the reader's block (a file of another kind): told once, and the lines
// after it are read.
TEST(ReadRecordFile, ReadsOnPastALineLongerThanABlock) {
    testing::TempDir dir;
    const std::string good = "05032013;090703045;1000;1\r\n";
    const std::filesystem::path path = dir.path() / "long.csv";
    {
        // The stream lives in its own block so that it is flushed and closed before the file is
        // read.
        std::ofstream out(path, std::ios::binary);
        // The long line cannot fit in one block, so the reader has to keep skipping it over more
        // than one read and pick up again after its line end.
        out << good << std::string(RecordFileReader::kBlockSize + 1000, 'x') << "\r\n"
            << good << good << good;
    }
    Collect out;
    std::string error;
    ASSERT_TRUE(ReadRecordFile(path.string(), {}, out, error)) << error;
    // One row before the long line and three after it. A leftover of the long line taken for a
    // line of its own would add a second problem.
    EXPECT_EQ(out.rows.size(), 4U);
    ASSERT_EQ(out.problems.size(), 1U);
    EXPECT_EQ(out.problems[0].lineNumber, 2U);
    EXPECT_EQ(out.problems[0].kind, RecordProblemKind::LineTooLong);
}

TEST(ReadRecordFile, RefusesWhatCannotBeOpened) {
    testing::TempDir dir;
    Collect out;
    std::string error;
    EXPECT_FALSE(ReadRecordFile((dir.path() / "none.csv").string(), {}, out, error));
    // The error text has to name the file that could not be opened.
    EXPECT_NE(error.find("none.csv"), std::string::npos);
    // On POSIX systems a directory can be opened for reading, so a successful open alone does not
    // make it a record file.
    EXPECT_FALSE(ReadRecordFile(dir.path().string(), {}, out, error));
    EXPECT_TRUE(out.rows.empty());
}

}  // namespace
}  // namespace vantrel
