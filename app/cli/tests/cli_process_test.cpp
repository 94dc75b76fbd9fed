// vantrel-cli run as a user runs it: with no environment at all (no DISPLAY, no locale), its
// recording stopped by SIGTERM, its refusals of bad command lines, its readings and generator
// choices on the simulated bench.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/cli/tests/cli_process.h"
#include "recording/record_reader.h"
#include "testsupport/temp_dir.h"

namespace vantrel {
namespace {

using testing::CliResult;
using testing::RunCli;
using testing::TempDir;

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct Counted : RecordSink {
    std::uint64_t rows = 0;
    std::vector<std::string> problems;
    void row(const RecordRow&) override { ++rows; }
    void problem(const RecordProblem& p) override { problems.push_back(recordProblemText(p)); }
};

TEST(CliRecord, StopsOnSigtermWithEveryFileWholeUnderAnEmptyEnvironment) {
    TempDir dir;
    testing::CliRun run({"record", "--demo", "--period", "10"}, dir.path().string());
    run.signalAfter = std::chrono::milliseconds(1500);
    run.signal = SIGTERM;
    const CliResult r = RunCli(run);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(dir.names().size(), 2U) << r.err;
    for (const std::string& name : dir.names()) {
        const std::string bytes = dir.read(name);
        ASSERT_GE(bytes.size(), 2U) << name;
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;  // no torn last line
        Counted counted;
        std::string error;
        ASSERT_TRUE(readRecordFile((dir.path() / name).string(), {}, counted, error)) << error;
        EXPECT_TRUE(counted.problems.empty()) << name << ": " << counted.problems.front();
        EXPECT_GT(counted.rows, 20U) << name;  // about 100 a second once the bench is there
        // The status told each file and its lines, one line per change (stderr is no terminal).
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\r'), std::string::npos);
    }
}

// The disk fills up for real (a file size limit, SIGXFSZ ignored): the state says so, and the
// lines resume once there is room again, as in the window; the file holds whole lines only.
TEST(CliRecord, TellsFailingWritesAndResumesWhenThereIsRoomAgain) {
    TempDir dir;
    testing::CliRun run({"record", "--demo", "--meter", "--period", "10"}, dir.path().string());
    run.fileSizeLimit = 300;  // about a dozen meter lines
    run.liftLimitAfter = std::chrono::milliseconds(1000);
    run.signalAfter = std::chrono::milliseconds(2000);
    run.signal = SIGTERM;
    const CliResult r = RunCli(run);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::size_t failing = r.err.find("meter: write failing");
    ASSERT_NE(failing, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("meter: recording", failing), std::string::npos) << r.err;
    ASSERT_EQ(dir.names().size(), 1U);
    const std::string path = (dir.path() / *dir.names().begin()).string();
    Counted counted;
    std::string error;
    ASSERT_TRUE(readRecordFile(path, {}, counted, error)) << error;
    EXPECT_TRUE(counted.problems.empty()) << counted.problems.front();
    EXPECT_GT(counted.rows, 30U);  // lines after the limit was lifted
}

TEST(CliRecord, StopsEachFileAtItsCount) {
    TempDir dir;
    const CliResult r = RunCli(
        {{"record", "--demo", "--meter", "--count", "7", "--record-dir", dir.path().string()},
         "/"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(dir.names().size(), 1U);
    const std::string name = *dir.names().begin();
    EXPECT_EQ(name.front(), 'f');
    EXPECT_EQ(LinesOf(dir.read(name)).size(), 7U);
}

// A bad command line: exit 2, a reason naming the bad word and the usage line, nothing written.
struct Refusal {
    std::vector<std::string> args;
    std::string named;  // what the reason must name
};

TEST(CliCommandLine, RefusesBadWordsWithExitTwoAndWritesNothing) {
    TempDir dir;
    const std::string here = dir.path().string();
    TempDir exports;  // stays empty too
    const std::vector<Refusal> cases = {
        {{}, "no subcommand"},
        {{"recrod"}, "recrod"},
        {{"record", "--demo", "--bogus"}, "--bogus"},
        {{"record", "--demo", "--count"}, "--count"},
        {{"record", "--demo", "--count", "0"}, "--count 0"},
        {{"record", "--demo", "--count", "-3"}, "--count -3"},
        {{"record", "--demo", "--seconds", "2x"}, "--seconds 2x"},
        {{"record", "--demo", "--period", "0"}, "--period 0"},
        {{"record", "--demo", "--period", "5"}, "--period 5"},
        {{"record", "--demo", "--seconds", "1", "--count", "2"}, "--seconds and --count"},
        {{"record", "--demo", "--record-dir", here + "/missing"}, "missing"},
        {{"record", "--demo", "--record-dir", "/proc/version"}, "/proc/version"},
        {{"record", "--demo", "stray"}, "stray"},
        {{"read", "--demo", "scope"}, "scope"},
        {{"read", "--demo", "--json=yes"}, "--json"},
        {{"read", "--demo", "meter", "--period", "100000000"}, "--period 100000000"},
        {{"generator", "--demo"}, "nothing to set"},
        {{"generator", "--demo", "--ch1", "12kHz"}, "12kHz"},
        {{"generator", "--demo", "--ch2", "-5"}, "-5"},
        {{"generator", "--demo", "--ch3", "1000"}, "--ch3 1000"},
        {{"list", "--demo", "--all"}, "--all"},
        {{"export"}, "no record file"},
        {{"export", "x.csv", "--to", "xlsx"}, "--to xlsx"},
        {{"export", "x.csv", "--decimal", ";"}, "--decimal ;"},
        {{"export", "x.csv", "y.csv", "--out", here + "/nowhere"}, "nowhere"},
        {{"export", "a/r.csv", "b/r.csv", "--out", exports.path().string()}, "both go to"},
    };
    for (const Refusal& c : cases) {
        std::string line;
        for (const std::string& a : c.args) {
            line += a + " ";
        }
        const CliResult r = RunCli({c.args, here});
        EXPECT_EQ(r.exitCode, 2) << line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << line << "\n" << r.err;
        EXPECT_NE(r.err.find("usage: vantrel-cli"), std::string::npos) << line << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << line;
        EXPECT_TRUE(dir.names().empty()) << line;
        EXPECT_TRUE(exports.names().empty()) << line;
    }
}

// libmosquitto is loaded when a broker is asked for. A library of its name found first on the
// loader's path that cannot be loaded (an empty file), or that lacks a function the publisher
// calls (the stub), is a failure at run time: exit 1 with the loader's reason, before anything
// is recorded or served.
TEST(CliBroker, AClientLibraryThatCannotBeUsedIsAFailureAtRunTime) {
    TempDir records;
    TempDir broken;
    std::ofstream(broken.path() / "libmosquitto.so.1").close();
    const std::string here = records.path().string();
    const std::string broker = "mqtt://127.0.0.1:9/bench";
    struct Library {
        std::string folder;
        std::string reason;
    };
    const std::vector<Library> libraries = {
        {broken.path().string(), "cannot load the MQTT client library: "},
        {VANTREL_STUB_MOSQUITTO_DIR, "libmosquitto.so.1: undefined symbol: mosquitto_new"},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"record", "--demo", "--count", "5", "--record-dir", here, "--mqtt", broker},
        {"serve", "--demo", "--scpi", "127.0.0.1:0", "--record-dir", here, "--mqtt", broker},
    };
    for (const Library& library : libraries) {
        for (const std::vector<std::string>& command : commands) {
            testing::CliRun run(command, here);
            run.env = {"LD_LIBRARY_PATH=" + library.folder};
            const CliResult r = RunCli(run);
            EXPECT_EQ(r.exitCode, 1) << command.front() << "\n" << r.err;
            EXPECT_NE(r.err.find("vantrel-cli " + command.front() + ": --mqtt: "),
                      std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find(library.reason), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("SCPI server on"), std::string::npos) << r.err;
            EXPECT_TRUE(records.names().empty()) << command.front();
        }
    }
}

TEST(CliCommandLine, EverySubcommandAnswersHelpWithItsUsage) {
    for (const char* command : {"list", "read", "record", "generator", "export"}) {
        const CliResult r = RunCli({{command, "--help"}, "/"});
        EXPECT_EQ(r.exitCode, 0) << command;
        EXPECT_EQ(r.out.rfind(std::string("usage: vantrel-cli ") + command, 0), 0U) << r.out;
    }
    const CliResult r = RunCli({{"--help"}, "/"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* command : {"list", "read", "record", "generator", "export"}) {
        EXPECT_NE(r.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    }
}

TEST(CliRead, PrintsTheReadoutsOnePerLine) {
    const CliResult text = RunCli({{"read", "--demo", "--count", "3", "--period", "10"}, "/"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const std::regex line(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} logger 10bit V1 = -?\d+\.\d{3} В V2 = -?\d+\.\d{3} В)");
    ASSERT_EQ(LinesOf(text.out).size(), 3U) << text.out;
    for (const std::string& l : LinesOf(text.out)) {
        EXPECT_TRUE(std::regex_match(l, line)) << l;
    }
    // In a locale that writes a comma, the label texts keep the comma and JSON the point.
    testing::CliRun comma({"read", "meter", "--demo", "--json"}, "/");
    comma.env = {"LC_ALL=ru_RU.UTF-8"};
    const CliResult json = RunCli(comma);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::regex object(
        R"(\{"time":"[-0-9T:.]{23}","instrument":"meter","frequency_Hz":\d+,"state":[01],"result_text":"[^"]+"\})");
    ASSERT_EQ(LinesOf(json.out).size(), 1U);
    EXPECT_TRUE(std::regex_match(LinesOf(json.out)[0], object)) << json.out;
}

TEST(CliGenerator, PrintsTheEntryATypedFrequencyWentTo) {
    const CliResult r = RunCli({{"generator", "--demo", "--ch1", "1000", "--ch2", "high"}, "/"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "ch1: generator 9.99E+2 Hz (999.273 Hz, entry 576)\n"
              "ch2: PC level high\n");
}

TEST(CliExport, ReportsATornLastLineWithItsNumberAfterTheWholeLines) {
    TempDir dir;
    const std::string file = (dir.path() / "f05032013090703.csv").string();
    {
        std::ofstream out(file, std::ios::binary);
        out << "05032013;090703045;1000;1\r\n05032013;090703095;999;0\r\n05032013;0907";
    }
    const CliResult r = RunCli({{"export", file}, dir.path().string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("f05032013090703.csv: line 3: a torn last line"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out,
              "time,mode,status,v1_a_V,v1_b_V,c1,v2_a_V,v2_b_V,c2,frequency_Hz,state\r\n"
              "2013-03-05T09:07:03.045,meter,,,,,,,,1000,1\r\n"
              "2013-03-05T09:07:03.095,meter,,,,,,,,999,0\r\n");
    // An export never replaces a file: the same again to the file is refused.
    const std::string out = (dir.path() / "out.csv").string();
    EXPECT_EQ(RunCli({{"export", file, "--out", out}, "/"}).exitCode, 1);
    const CliResult again = RunCli({{"export", file, "--out", out}, "/"});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("exists"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace vantrel
