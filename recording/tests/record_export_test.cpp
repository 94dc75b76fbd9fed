// The export of record files: every layout under one header, values digit for digit with '.',
// and the export stopping at the first problem with every whole line before it written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording/record_export.h"

namespace vantrel {
namespace {

// What one export run leaves behind: the header with all text written after it, the row count, and
// the problem that ended the run, empty when the whole file went through.
struct Exported {
    std::string text;
    std::uint64_t rows = 0;
    std::optional<RecordProblem> stopped;
};

// Feeds the whole file in one piece. finish() has to come before the results are read, because an
// empty file or a torn last line can only be known once the input ends. The callback appends to
// `e` by reference, so the text gathers behind the header.
Exported ExportOf(const std::string& file, ExportFormat format, RecordReaderOptions options = {}) {
    Exported e;
    e.text = ExportHeader(format);
    RecordExporter exporter(format, [&e](std::string_view t) { e.text += t; });
    RecordReader reader(options);
    reader.feed(file, exporter);
    reader.finish(exporter);
    e.rows = exporter.rowsExported();
    e.stopped = exporter.stoppedAt();
    return e;
}

TEST(RecordExport, WritesEveryLayoutUnderOneHeaderDigitForDigit) {
    struct Case {
        const char* line;  // comma locale
        const char* csv;
        const char* json;
    };
    // The comparison is on text, not on numbers, so trailing zeros count: 3,80 must come out as
    // 3.80. Only the scientific form is rewritten, 1,235E5 becoming 123500. Columns a layout lacks
    // stay empty in CSV and become null in JSON; the line without samples therefore ends in nine
    // commas, one for each column after the mode.
    const std::vector<Case> cases = {
        {"05032013;090703045;24;3,766;1,000;1,002;0,998",
         "2013-03-05T09:07:03.045,10bit,24,3.766,,1.000,1.002,,0.998,,",
         R"({"time":"2013-03-05T09:07:03.045","mode":"10bit","status":24,"v1_a_V":3.766,)"
         R"("v1_b_V":null,"c1":1.000,"v2_a_V":1.002,"v2_b_V":null,"c2":0.998,)"
         R"("frequency_Hz":null,"state":null})"},
        {"05032013;090703045;30;3,80;-0,70;1,000;1,10;0,90;0,998",
         "2013-03-05T09:07:03.045,8bit_peak,30,3.80,-0.70,1.000,1.10,0.90,0.998,,", nullptr},
        {"05032013;090703045;29;1,203;0,801;0,998",
         "2013-03-05T09:07:03.045,10bit_peak_in2,29,,,,1.203,0.801,0.998,,", nullptr},
        {"05032013;090703045;", "2013-03-05T09:07:03.045,no_samples,,,,,,,,,",
         R"({"time":"2013-03-05T09:07:03.045","mode":"no_samples","status":null,"v1_a_V":null,)"
         R"("v1_b_V":null,"c1":null,"v2_a_V":null,"v2_b_V":null,"c2":null,)"
         R"("frequency_Hz":null,"state":null})"},
        {"31122012;235959999;1000;1", "2012-12-31T23:59:59.999,meter,,,,,,,,1000,1", nullptr},
        // Scientific form, not-a-number and the infinities: JSON has no number for the latter.
        {"05032013;090703045;250;1,235E5;1,88;1234,000;NAN;-INF;1,000",
         "2013-03-05T09:07:03.045,8bit,250,123500,1.88,1234.000,NaN,-inf,1.000,,",
         R"({"time":"2013-03-05T09:07:03.045","mode":"8bit","status":250,"v1_a_V":123500,)"
         R"("v1_b_V":1.88,"c1":1234.000,"v2_a_V":null,"v2_b_V":null,"c2":1.000,)"
         R"("frequency_Hz":null,"state":null})"},
    };
    const std::string header =
        "time,mode,status,v1_a_V,v1_b_V,c1,v2_a_V,v2_b_V,c2,frequency_Hz,state\r\n";
    for (const Case& c : cases) {
        // Fields are split by ';', so swapping every ',' changes decimal marks only. Both variants
        // must give identical output.
        for (const char separator : {',', '.'}) {
            std::string line = c.line;
            for (char& ch : line) {
                ch = ch == ',' ? separator : ch;
            }
            const Exported csv = ExportOf(line + "\r\n", ExportFormat::Csv);
            EXPECT_EQ(csv.text, header + c.csv + "\r\n") << line;
            EXPECT_FALSE(csv.stopped) << line;
            if (c.json != nullptr) {
                // The expected text is the object and a bare line feed, so this also checks that
                // the JSON format has no header, while CSV rows end in a carriage return and line
                // feed.
                EXPECT_EQ(ExportOf(line + "\r\n", ExportFormat::JsonLines).text,
                          std::string(c.json) + "\n")
                    << line;
            }
        }
    }
}

// What is not a record file, or stops being one: the line named, the whole lines before it
// exported, nothing after it.
TEST(RecordExport, StopsAtTheFirstProblemWithTheLinesBeforeItExported) {
    const std::string good = "05032013;090703045;1000;1\r\n05032013;090703095;999;0\r\n";
    struct Case {
        const char* what;
        std::string file;
        RecordReaderOptions options;
        std::uint64_t rows;
        RecordProblemKind kind;
        std::uint64_t line;
    };
    // The binary case passes its length of 11 because the bytes include zeros, which would end a
    // plain C string early. Its literal is split after \x7f since the following E would otherwise
    // be read as another hex digit. Some cases put good lines after the bad one to show that the
    // export does not resume.
    const std::vector<Case> cases = {
        {"empty", "", {}, 0, RecordProblemKind::EmptyFile, 0},
        {"another program's CSV",
         "time,value\r\n1,2\r\n",
         {},
         0,
         RecordProblemKind::NotRecordLine,
         1},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\r\n",
                     11) +
             good,
         {},
         0,
         RecordProblemKind::NotText,
         1},
        {"torn last line", good + "05032013;0907", {}, 2, RecordProblemKind::TornLastLine, 3},
        {"mixed separators",
         good +
             "05032013;090703145;24;3,766;1,000;1,002;0,998\r\n"
             "05032013;090703195;24;3.766;1.000;1.002;0.998\r\n" +
             good,
         {},
         3,
         RecordProblemKind::MixedSeparators,
         4},
        {"the other separator than given",
         good + "05032013;090703145;24;3,766;1,000;1,002;0,998\r\n",
         {'.'},
         2,
         RecordProblemKind::MixedSeparators,
         3},
        {"a day that does not exist",
         good + "31022013;090703045;1000;1\r\n" + good,
         {},
         2,
         RecordProblemKind::BadDate,
         3},
    };
    for (const Case& c : cases) {
        const Exported e = ExportOf(c.file, ExportFormat::Csv, c.options);
        EXPECT_EQ(e.rows, c.rows) << c.what;
        // An assertion that ends the test, as the checks below dereference the optional.
        ASSERT_TRUE(e.stopped) << c.what;
        EXPECT_EQ(e.stopped->kind, c.kind) << c.what << ": " << ExportProblemText(*e.stopped);
        EXPECT_EQ(e.stopped->lineNumber, c.line) << c.what;
        // The header and one line per row exported, nothing of the lines after the problem.
        std::size_t lines = 0;
        for (const char ch : e.text) {
            lines += ch == '\n' ? 1 : 0;
        }
        // For the day that does not exist this gives 3: the header and two rows. Had the export
        // gone on to the good lines behind it, there would be 5.
        EXPECT_EQ(lines, c.rows + 1) << c.what;
    }
    // The problem is built by hand, so the wording is checked independently of the reader.
    EXPECT_EQ(ExportProblemText({3, RecordProblemKind::TornLastLine, "05032013;0907"}),
              "line 3: a torn last line (no line end): 05032013;0907");
}

// A clock set back writes an earlier stamp: the row is exported all the same.
TEST(RecordExport, ExportsALineEarlierThanTheOneBefore) {
    // The second stamp is 50 ms before the first. SamplePyramid::add() refuses such a row because
    // a picture needs time order; the export keeps file order and has no such need.
    const Exported e =
        ExportOf("05032013;090703095;999;0\r\n05032013;090703045;1000;1\r\n", ExportFormat::Csv);
    EXPECT_EQ(e.rows, 2U);
    EXPECT_FALSE(e.stopped);
}

}  // namespace
}  // namespace vantrel
