#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "controls/fake_controls.h"
#include "recording/record_session.h"
#include "testsupport/temp_dir.h"

namespace vantrel {
namespace {

using testing::SplitLines;
using testing::TempDir;
using State = RecordSession::FileState;

const char* const kStart = "Старт";
const char* const kStop = "Стоп";
const Color kLayoutColor = colors::Black;
const std::string kLayoutHint = "Название конечного файла";

// One session on fake controls, creating its files in `directory`.
struct Bench {
    explicit Bench(const std::string& directory, char prefix = 'v')
        : session(prefix, label, button, clock, directory) {}
    Bench() : Bench(std::string{}) {}

    // A meter-shaped line in three pieces, as the record lines write it.
    bool line(const std::string& rest) {
        session.beginLine();
        session.write("15092012;172546000;");
        session.write(rest);
        return session.endLine();
    }
    void nextSecond() { ++clock.time.second; }

    FakeLabel label = [] {
        FakeLabel l;
        l.setCaption("noname");
        l.setHint(kLayoutHint);
        l.setLayoutColor(kLayoutColor);
        return l;
    }();
    FakeButton button = [] {
        FakeButton b;
        b.setCaption(kStart);
        return b;
    }();
    FakeClock clock;  // 15 September 2012, 17:25:46
    RecordSession session;
};

// True when another opener of the file can take a shared lock on it at once.
bool lockableByOthers(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return locked;
}

// The start/stop algorithm from each file state, with the directory creatable or not. A missing
// directory makes the creation fail here; the real permission case is its own test below.
TEST(RecordSessionClick, StateTable) {
    struct Row {
        State before;
        bool creatable;
        State after;
        const char* caption;
        Color color;
        const char* label;  // the name shown after the click
    };
    const Row rows[] = {
        {State::Closed, true, State::Open, kStop, colors::Green, "v15092012172547.csv"},
        {State::Closed, false, State::Failed, kStart, colors::Red, "v15092012172547.csv"},
        {State::Open, true, State::Closed, kStart, colors::Red, "v15092012172546.csv"},
        {State::Open, false, State::Closed, kStart, colors::Red, "v15092012172546.csv"},
        {State::Failed, true, State::Open, kStop, colors::Green, "v15092012172547.csv"},
        {State::Failed, false, State::Failed, kStart, colors::Red, "v15092012172547.csv"},
    };
    for (const Row& row : rows) {
        TempDir dir;
        const std::filesystem::path folder = dir.path() / "rec";
        Bench b(folder.string() + "/");
        ASSERT_EQ(b.session.state(), State::Closed);
        if (row.before != State::Closed) {
            if (row.before == State::Open) {
                std::filesystem::create_directory(folder);
            }
            b.session.StartStopClick();
            ASSERT_EQ(b.session.state(), row.before);
        }
        b.nextSecond();
        if (row.creatable) {
            std::filesystem::create_directories(folder);
        } else if (row.before != State::Open) {
            std::filesystem::remove_all(folder);
        }

        b.session.StartStopClick();

        const int i = static_cast<int>(&row - rows);
        EXPECT_EQ(b.session.state(), row.after) << "row " << i;
        EXPECT_EQ(b.session.isOpen(), row.after == State::Open) << "row " << i;
        EXPECT_EQ(b.button.caption(), row.caption) << "row " << i;
        EXPECT_EQ(b.label.fontColor(), row.color) << "row " << i;
        EXPECT_EQ(b.label.caption(), row.label) << "row " << i;
        if (row.after == State::Open) {
            // A new session writes nothing itself.
            EXPECT_EQ(std::filesystem::file_size(folder / row.label), 0u) << "row " << i;
        }
        if (row.before == State::Open) {
            EXPECT_TRUE(lockableByOthers(folder / row.label)) << "row " << i;
        }
    }
}

TEST(RecordSessionClick, WritesReachTheFileOnlyWhileOpen) {
    TempDir dir;
    Bench b(dir.prefix());
    EXPECT_FALSE(b.line("1;0"));
    EXPECT_TRUE(dir.names().empty());

    b.session.StartStopClick();
    EXPECT_TRUE(b.line("1000;1"));
    EXPECT_EQ(dir.read("v15092012172546.csv"), "15092012;172546000;1000;1\r\n");
    b.session.StartStopClick();
    EXPECT_FALSE(b.line("2000;1"));
    EXPECT_EQ(dir.read("v15092012172546.csv"), "15092012;172546000;1000;1\r\n");
}

// Mended: a stop and a new start within the same second used to replace the file just recorded.
TEST(RecordSessionClick, StartsInTheSameSecondKeepEveryFile) {
    TempDir dir;
    Bench b(dir.prefix());
    for (const char* name :
         {"v15092012172546.csv", "v15092012172546-2.csv", "v15092012172546-3.csv"}) {
        b.session.StartStopClick();
        ASSERT_TRUE(b.session.isOpen());
        EXPECT_EQ(b.label.caption(), name);
        EXPECT_EQ(b.label.fontColor(), colors::Green);
        b.line(name);
        b.session.StartStopClick();
    }
    EXPECT_EQ(dir.names().size(), 3u);
    EXPECT_EQ(dir.read("v15092012172546.csv"), "15092012;172546000;v15092012172546.csv\r\n");
    EXPECT_EQ(dir.read("v15092012172546-2.csv"), "15092012;172546000;v15092012172546-2.csv\r\n");
    EXPECT_EQ(dir.read("v15092012172546-3.csv"), "15092012;172546000;v15092012172546-3.csv\r\n");
}

TEST(RecordSessionClick, SkipsNamesTakenByFilesAndLinksWithoutTouchingThem) {
    TempDir dir;
    dir.write("f15092012172546.csv", "older data\r\n");
    dir.write("victim", "not a record");
    std::filesystem::create_symlink(dir.path() / "victim", dir.path() / "f15092012172546-2.csv");
    Bench b(dir.prefix(), 'f');

    b.session.StartStopClick();
    b.line("1000;1");

    EXPECT_EQ(b.label.caption(), "f15092012172546-3.csv");
    EXPECT_EQ(dir.read("f15092012172546-3.csv"), "15092012;172546000;1000;1\r\n");
    EXPECT_EQ(dir.read("f15092012172546.csv"), "older data\r\n");
    EXPECT_EQ(dir.read("victim"), "not a record");
}

// Mended: the name's date and time used to be two readings of the clock, so a start across
// midnight named its file after the old date with the new day's time. A start at 23:59:59.999,
// a stop and a start at 00:00:00.005 of the next day: each name is the moment of its own click.
TEST(RecordSessionClick, NamesAcrossMidnightTakeDateAndTimeFromOneReading) {
    TempDir dir;
    Bench b(dir.prefix());
    const LocalDateTime lastMillisecond{{2012, 12, 31}, {23, 59, 59, 999}};
    const LocalDateTime nextDay{{2013, 1, 1}, {0, 0, 0, 5}};
    b.clock.script = {lastMillisecond, nextDay, nextDay};
    b.session.StartStopClick();
    EXPECT_EQ(b.label.caption(), "v31122012235959.csv");
    b.session.StartStopClick();
    b.session.StartStopClick();
    EXPECT_EQ(b.label.caption(), "v01012013000000.csv");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"v31122012235959.csv", "v01012013000000.csv"}));
}

TEST(RecordSessionClick, OtherOpenersCannotLockAFileBeingRecorded) {
    TempDir dir;
    Bench b(dir.prefix());
    b.session.StartStopClick();
    const auto path = dir.path() / "v15092012172546.csv";
    EXPECT_FALSE(lockableByOthers(path));
    b.session.StartStopClick();
    EXPECT_TRUE(lockableByOthers(path));
}

TEST(RecordSessionClose, ClosesTheFileAndLeavesTheControls) {
    TempDir dir;
    Bench b(dir.prefix());
    b.session.StartStopClick();
    b.line("1000;1");
    b.session.close();
    EXPECT_EQ(b.session.state(), State::Closed);
    EXPECT_FALSE(b.line("2000;1"));
    EXPECT_TRUE(lockableByOthers(dir.path() / "v15092012172546.csv"));
    EXPECT_EQ(dir.read("v15092012172546.csv"), "15092012;172546000;1000;1\r\n");
    EXPECT_EQ(b.button.caption(), kStop);
    EXPECT_EQ(b.label.fontColor(), colors::Green);
    b.session.close();  // a second close does nothing
    EXPECT_EQ(b.session.state(), State::Closed);
}

// A line that was begun and never ended is not left in the file, neither when the next line
// begins nor at the stop.
TEST(RecordSessionLines, UnfinishedLinesAreCutOff) {
    TempDir dir;
    Bench b(dir.prefix());
    b.session.StartStopClick();
    b.session.beginLine();
    b.session.write("15092012;172546000;");
    EXPECT_TRUE(b.line("1000;1"));
    b.session.write("15092012;172546050;");
    b.session.StartStopClick();
    EXPECT_EQ(dir.read("v15092012172546.csv"), "15092012;172546000;1000;1\r\n");
    EXPECT_EQ(b.label.fontColor(), colors::Red);  // the stop's red
}

// Makes the current directory unwritable for this process: mode 0555 and, when running as root
// (who may write anywhere), an unprivileged effective user until restore().
class UnwritableCurrentDirectory {
  public:
    UnwritableCurrentDirectory() {
        ::chmod(".", 0555);
        if (::geteuid() == 0) {
            m_root = true;
            m_denied = ::seteuid(65534) == 0;
        } else {
            m_denied = true;
        }
    }
    ~UnwritableCurrentDirectory() { restore(); }
    bool denied() const { return m_denied; }
    void restore() {
        if (m_root) {
            (void)::seteuid(0);
            m_root = false;
        }
        ::chmod(".", 0755);
    }

  private:
    bool m_root = false;
    bool m_denied = false;
};

TEST(RecordSessionFailure, DirectoryWithoutWritePermission) {
    TempDir dir(TempDir::Enter::Yes);
    Bench b;  // the program's way: the current directory
    UnwritableCurrentDirectory unwritable;
    if (!unwritable.denied()) {
        GTEST_SKIP() << "cannot drop the right to write here";
    }
    errno = 0;
    ASSERT_LT(::open("probe", O_WRONLY | O_CREAT | O_EXCL, 0666), 0);
    ASSERT_EQ(errno, EACCES) << "the directory must refuse this process";
    std::vector<std::string> log;
    b.session.setLog([&log](const std::string& line) { log.push_back(line); });

    b.session.StartStopClick();
    EXPECT_EQ(b.session.state(), State::Failed);
    EXPECT_EQ(b.label.caption(), "v15092012172546.csv");
    EXPECT_EQ(b.label.fontColor(), colors::Red);
    EXPECT_EQ(b.button.caption(), kStart);
    EXPECT_FALSE(b.line("1000;1"));
    // Not like a stop: the hint says where and why.
    EXPECT_EQ(b.label.hint(), kLayoutHint + "\n" + (dir.path() / "v15092012172546.csv").string() +
                                  "\nФайл не создан: " + std::strerror(EACCES));
    EXPECT_EQ(log, std::vector<std::string>{(dir.path() / "v15092012172546.csv").string() +
                                            ": could not be created: " + std::strerror(EACCES)});

    unwritable.restore();
    b.nextSecond();
    b.session.StartStopClick();
    EXPECT_EQ(b.session.state(), State::Open);
    EXPECT_EQ(b.label.caption(), "v15092012172547.csv");
    EXPECT_EQ(b.label.fontColor(), colors::Green);
    EXPECT_EQ(b.button.caption(), kStop);
    EXPECT_EQ(dir.names(), std::set<std::string>{"v15092012172547.csv"});
}

// Mended: failing writes used to leave the label green, reporting lost lines as recorded. The
// disk fills up for real: a child process writes under a small file size limit (SIGXFSZ
// ignored, so a write past it fails with EFBIG), which is then lifted and set again.
TEST(RecordSessionFailure, DiskFullTurnsTheLabelRedUntilTheNextWholeLine) {
    TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit original{};
        ::getrlimit(RLIMIT_FSIZE, &original);
        const auto limit = [&original](rlim_t bytes) {
            rlimit r = original;
            r.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &r);
        };
        Bench b(dir.prefix(), 'f');
        b.session.StartStopClick();
        // After each line: G or R for the label, and ! if the session did not stay open or
        // the hint does not tell the state (writing with the count of lines, or the reason).
        std::string report;
        const std::string path = dir.prefix() + "f15092012172546.csv";
        int whole = 0;
        const auto line = [&](int k) {
            whole += b.line(std::to_string(1000 + k) + ";1") ? 1 : 0;
            const bool green = b.label.fontColor() == colors::Green;
            report += green ? 'G' : 'R';
            const std::string state = green
                                          ? "Идёт запись, строк записано: " + std::to_string(whole)
                                          : std::string("Ошибка записи: ") + std::strerror(EFBIG);
            if (!b.session.isOpen() || b.button.caption() != kStop ||
                b.label.hint() != kLayoutHint + "\n" + path + "\n" + state) {
                report += '!';
            }
        };
        limit(90);  // 3 lines of 27 bytes and 9 bytes of the 4th
        for (int k = 1; k <= 5; ++k) {
            line(k);
        }
        limit(original.rlim_cur);  // space again
        line(6);
        limit(118);  // room for 10 bytes of the 7th line
        line(7);
        b.session.StartStopClick();
        report += b.button.caption() == kStart ? "S" : "?";
        (void)!::write(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char buffer[64];
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(n, 0);

    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "GGGRRGRS");
    // Only whole lines: the fragments of the failed lines were cut off.
    EXPECT_EQ(SplitLines(dir.read("f15092012172546.csv")),
              (std::vector<std::string>{
                  "15092012;172546000;1001;1\r\n", "15092012;172546000;1002;1\r\n",
                  "15092012;172546000;1003;1\r\n", "15092012;172546000;1006;1\r\n"}));
}

// The hint through a session's life: the layout's line, then the full path and the state.
TEST(RecordSessionHint, TellsThePathAndTheStateInWords) {
    TempDir dir;
    Bench b(dir.path().string());  // no '/' at the end: one is added
    EXPECT_EQ(b.label.hint(), kLayoutHint);
    const std::string path = (dir.path() / "v15092012172546.csv").string();
    const auto hint = [&](const std::string& state) {
        return kLayoutHint + "\n" + path + "\n" + state;
    };

    b.session.StartStopClick();
    EXPECT_EQ(b.session.path(), path);
    EXPECT_EQ(b.label.caption(), "v15092012172546.csv");
    EXPECT_EQ(b.label.hint(), hint("Идёт запись, строк записано: 0"));
    b.line("1000;1");
    b.line("1001;1");
    EXPECT_EQ(b.label.hint(), hint("Идёт запись, строк записано: 2"));
    b.session.StartStopClick();
    EXPECT_EQ(b.label.hint(), hint("Запись остановлена, строк записано: 2"));
    EXPECT_EQ(dir.read("v15092012172546.csv").size(), 2 * 27u);
}

// A label that counts how often its hint is given to it.
class CountingHintLabel : public FakeLabel {
  public:
    void setHint(const std::string& text) override {
        ++sets;
        FakeLabel::setHint(text);
    }
    void setHintSource(std::function<std::string()> source) override {
        ++sets;
        FakeLabel::setHintSource(std::move(source));
    }
    int sets = 0;
};

// A line changes only the hint's count: nothing is given to the label per line, and the hint
// read (or shown) tells the count of that moment. A label that outlives its session keeps the
// session's last words.
TEST(RecordSessionHint, TheCountIsReadWhenTheHintIsReadNotSetPerLine) {
    TempDir dir;
    CountingHintLabel label;
    label.setHint(kLayoutHint);
    FakeButton button;
    FakeClock clock;
    const std::string path = dir.prefix() + "v15092012172546.csv";
    {
        RecordSession session('v', label, button, clock, dir.prefix());
        session.StartStopClick();
        const int setsAtStart = label.sets;
        for (int i = 0; i < 1000; ++i) {
            session.beginLine();
            session.write("15092012;172546000;1000;1");
            ASSERT_TRUE(session.endLine());
        }
        EXPECT_EQ(label.sets, setsAtStart);
        EXPECT_EQ(label.hint(), kLayoutHint + "\n" + path + "\nИдёт запись, строк записано: 1000");
        session.instrumentSilent();  // a change of state is given at once
        EXPECT_EQ(label.sets, setsAtStart + 1);
        session.beginLine();
        session.write("15092012;172546000;1000;1");
        ASSERT_TRUE(session.endLine());
        EXPECT_EQ(label.hint(), kLayoutHint + "\n" + path + "\nИдёт запись, строк записано: 1001");
    }
    EXPECT_EQ(label.hint(),
              kLayoutHint + "\n" + path + "\nЗапись остановлена, строк записано: 1001");
}

TEST(RecordSessionHint, ARelativeDirectoryIsShownAsAFullPath) {
    TempDir dir(TempDir::Enter::Yes);
    std::filesystem::create_directory("sub");
    Bench b("./sub");
    b.session.StartStopClick();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "sub" / "v15092012172546.csv"));
    EXPECT_EQ(b.session.path(), (std::filesystem::current_path() / "sub" / "v15092012172546.csv")
                                    .lexically_normal()
                                    .string());
}

// The fault: while the instrument was unplugged the label stayed green although no line came.
TEST(RecordSessionSilence, AmberWhileTheInstrumentSendsNothingGreenWithTheNextLine) {
    TempDir dir;
    Bench b(dir.prefix());
    b.session.instrumentSilent();  // closed: nothing to show
    EXPECT_EQ(b.label.fontColor(), kLayoutColor);
    EXPECT_FALSE(b.session.silent());

    b.session.StartStopClick();
    b.line("1000;1");
    b.session.instrumentSilent();
    b.session.instrumentSilent();
    EXPECT_TRUE(b.session.silent());
    EXPECT_EQ(b.label.fontColor(), colors::Amber);
    EXPECT_EQ(b.button.caption(), kStop);
    EXPECT_TRUE(b.label.hint().ends_with("\nИдёт запись, строк записано: 1, нет данных от прибора"))
        << b.label.hint();
    b.line("1001;1");
    EXPECT_FALSE(b.session.silent());
    EXPECT_EQ(b.label.fontColor(), colors::Green);
    EXPECT_TRUE(b.label.hint().ends_with("\nИдёт запись, строк записано: 2"));

    b.session.instrumentSilent();
    b.session.StartStopClick();  // a stop is red, silent or not
    EXPECT_EQ(b.label.fontColor(), colors::Red);
    b.nextSecond();
    b.session.StartStopClick();  // a new session starts green
    EXPECT_EQ(b.label.fontColor(), colors::Green);
    EXPECT_FALSE(b.session.silent());
}

}  // namespace
}  // namespace vantrel
