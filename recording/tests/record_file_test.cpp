/*
 * Checks two low-level steps of recording: writing a whole buffer through a replaceable write
 * function, and creating a file only where its name is free. Each write case loads g_script and
 * clears g_written and g_calls; scriptedWrite then uses up the script and fills the other two, so
 * short writes and errors come in a fixed order. The creation tests use real files in a temporary
 * directory and look at errno, contents and mode bits.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <deque>
#include <filesystem>

#include "recording/record_file.h"
#include "testsupport/temp_dir.h"

namespace vantrel {
namespace {

using testing::TempDir;

// A write(2) stand-in that plays a script: each step takes at most `accept` bytes, or fails
// with `error` when accept is negative. Past the script every write takes all it is given.
struct Step {
    int accept;
    int error = 0;
};
std::deque<Step> g_script;
std::string g_written;
int g_calls = 0;

ssize_t scriptedWrite(int /*fd*/, const void* bytes, std::size_t count) {
    ++g_calls;
    Step step{static_cast<int>(count)};
    if (!g_script.empty()) {
        step = g_script.front();
        g_script.pop_front();
    }
    if (step.accept < 0) {
        errno = step.error;
        return -1;
    }
    const std::size_t n = std::min(count, static_cast<std::size_t>(step.accept));
    g_written.append(static_cast<const char*>(bytes), n);
    return static_cast<ssize_t>(n);
}

struct WriteCase {
    const char* what;
    std::deque<Step> script;
    bool complete;
    const char* written;
    int calls;
};

TEST(WriteAll, CompletesShortWritesRetriesInterruptedOnesStopsAtFailures) {
    // The text is 19 bytes. In the short writes 4 + 1 + 6 leave 8 for a fourth, unscripted call.
    // An interrupted call takes nothing but still counts, so that case makes 5.
    const WriteCase cases[] = {
        {"one write", {}, true, "05032013;090703045;", 1},
        {"short writes", {{4}, {1}, {6}}, true, "05032013;090703045;", 4},
        {"interrupted before and between",
         {{-1, EINTR}, {8}, {-1, EINTR}, {-1, EINTR}},
         true,
         "05032013;090703045;",
         5},
        {"disk full after a part", {{9}, {-1, ENOSPC}}, false, "05032013;", 2},
        {"file too large at once", {{-1, EFBIG}}, false, "", 1},
        {"no progress", {{3}, {0}}, false, "050", 2},
    };
    for (const WriteCase& c : cases) {
        g_script = c.script;
        g_written.clear();
        g_calls = 0;
        off_t offset = 100;
        EXPECT_EQ(WriteAll(7, "05032013;090703045;", offset, scriptedWrite), c.complete) << c.what;
        EXPECT_EQ(g_written, c.written) << c.what;
        // The offset follows the bytes taken even when the write fails: a disk full after 9 bytes
        // leaves it at 109.
        EXPECT_EQ(offset, 100 + static_cast<off_t>(g_written.size())) << c.what;
        EXPECT_EQ(g_calls, c.calls) << c.what;
    }
}

TEST(CreateNewFile, NeverOpensTruncatesOrFollowsWhatExists) {
    TempDir dir;
    dir.write("taken.csv", "first recording\r\n");
    dir.write("victim", "someone else's data");
    std::filesystem::create_symlink(dir.path() / "victim", dir.path() / "link.csv");
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "dangling.csv");

    for (const char* name : {"taken.csv", "link.csv", "dangling.csv"}) {
        // Cleared so that an EEXIST left by the name before cannot satisfy the check below.
        errno = 0;
        EXPECT_EQ(CreateNewFile(dir.prefix() + name), -1) << name;
        EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_EQ(dir.read("taken.csv"), "first recording\r\n");
    EXPECT_EQ(dir.read("victim"), "someone else's data");
    // A creation that followed the dangling link would have made this file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
}

TEST(CreateNewFile, ModeIsReadWriteForAllLessTheUmask) {
    TempDir dir;
    for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
        // The umask belongs to the whole process, so it is put back before a failed assertion can
        // leave the test.
        const mode_t previous = ::umask(mask);
        const std::string path = dir.prefix() + "m" + std::to_string(mask) + ".csv";
        const int fd = CreateNewFile(path);
        ::umask(previous);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        ::close(fd);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "umask " << mask;
    }
}

}  // namespace
}  // namespace vantrel
