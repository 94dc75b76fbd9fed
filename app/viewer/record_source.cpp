#include "app/viewer/record_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>

#include "app/viewer/time_ticks.h"
#include "texts/ui_text.h"

namespace vantrel::viewer {

namespace {

// Adds each row to the pyramid with the offset its line starts at (the end of the line before,
// so a bad line before it is read again with it, and skipped again, by a detail read).
class PyramidSink : public RecordSink {
  public:
    PyramidSink(SamplePyramid& pyramid, std::mutex& mutex, SourceStatus& status)
        : m_pyramid(pyramid), m_mutex(mutex), m_status(status) {}
    void row(const RecordRow& r) override {
        const bool drawn = m_pyramid.add(r, m_lineStart);
        if (!drawn && !m_leftOut) {
            // The picture is in time order: after the clock went back (the end of summer
            // time, a correction) the lines are left out until their time passes the last one
            // drawn. Told once for each such run, at its first line.
            const std::string until = StampText(m_pyramid.lastStamp(), '.');
            const std::lock_guard lock(m_mutex);
            ++m_status.problemCount;
            if (m_status.problems.size() < RecordSource::kKeptProblems) {
                m_status.problems.push_back(
                    ShownText("Viewer",
                              "строка %1 и следующие до %2 не нарисованы: их время "
                              "раньше уже нарисованных строк")
                        .arg(std::to_string(r.lineNumber))
                        .arg(until));
            }
        }
        m_leftOut = !drawn;
        m_lineStart = r.endOffset;
    }
    // The next line starts at `offset` (a reader that goes on where another stopped).
    void resume(std::uint64_t offset) { m_lineStart = offset; }
    void problem(const RecordProblem& p) override {
        const std::lock_guard lock(m_mutex);
        ++m_status.problemCount;
        if (m_status.problems.size() < RecordSource::kKeptProblems) {
            m_status.problems.push_back(RecordProblemText(p));
        }
    }

  private:
    SamplePyramid& m_pyramid;
    std::mutex& m_mutex;
    SourceStatus& m_status;
    std::uint64_t m_lineStart = 0;
    bool m_leftOut = false;  // the last row was left out of the picture
};

struct CollectRows : RecordSink {
    explicit CollectRows(std::size_t limit) : max(limit) {}
    void row(const RecordRow& r) override {
        if (rows.size() < max) {
            rows.push_back(r);
        }
    }
    void problem(const RecordProblem&) override {}
    std::size_t max;
    std::vector<RecordRow> rows;
};

}  // namespace

RecordSource::RecordSource(std::string path, bool follow, int followPeriodMs,
                           std::uint64_t partBytes)
    : m_path(std::move(path)),
      m_follow(follow),
      m_followPeriodMs(followPeriodMs),
      m_partBytes(std::max<std::uint64_t>(partBytes, 1)),
      m_thread([this] { run(); }) {}

RecordSource::~RecordSource() {
    m_stop = true;
    m_thread.join();
}

SourceStatus RecordSource::status() const {
    const std::lock_guard lock(m_mutex);
    return m_status;
}

namespace {

constexpr unsigned kMaxParts = 4;

// The file offset of the first line start at or after `at` (the byte after the next LF), or
// `size` when there is none.
std::uint64_t LineStartFrom(int fd, std::uint64_t at, std::uint64_t size) {
    std::array<char, 4096> buffer{};
    while (at < size) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(at));
        if (n <= 0) {
            return size;
        }
        const void* lf = std::memchr(buffer.data(), '\n', static_cast<std::size_t>(n));
        if (lf != nullptr) {
            return at + static_cast<std::uint64_t>(static_cast<const char*>(lf) - buffer.data()) +
                   1;
        }
        at += static_cast<std::uint64_t>(n);
    }
    return size;
}

// One part of a long file read on a thread of its own into a pyramid of its own; the lines'
// faults are kept, to be told with the line numbers of the whole file once the parts before
// it are counted.
struct Part : RecordSink {
    Part(const std::string& path, std::uint64_t from, std::uint64_t to, char separator)
        : file({separator, from, 0}), begin(from), lineStart(from) {
        std::string error;
        opened = file.open(path, error);
        file.setEnd(to);
    }
    ~Part() override {
        if (thread.joinable()) {
            thread.join();  // it stops at once when the source does, else at its part's end
        }
    }
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;
    void row(const RecordRow& r) override {
        pyramid.add(r, lineStart);
        lineStart = r.endOffset;
    }
    void problem(const RecordProblem& p) override {
        ++problemCount;
        if (problems.size() < RecordSource::kKeptProblems) {
            problems.push_back(p);
        }
    }
    void read(const std::atomic<bool>& stop) {
        while (opened && !stop && file.readSome(*this) == RecordFileReader::Step::Read) {
            bytesRead = file.reader().consumedBytes() - begin;
        }
    }
    RecordFileReader file;
    const std::uint64_t begin;
    std::atomic<std::uint64_t> bytesRead{0};  // for the progress, while the part is read
    SamplePyramid pyramid;
    std::uint64_t lineStart = 0;
    std::vector<RecordProblem> problems;
    std::uint64_t problemCount = 0;
    bool opened = false;
    std::thread thread;
};

}  // namespace

void RecordSource::run() {
    auto file = std::make_unique<RecordFileReader>();
    std::string error;
    if (!file->open(m_path, error)) {
        const std::lock_guard lock(m_mutex);
        m_status.error = error;
        m_status.ended = true;
        m_changed = true;
        return;
    }
    PyramidSink sink(m_pyramid, m_mutex, m_status);
    // A long file: its first part is read here (and drawn as it comes), the others at the same
    // time on threads of their own, each from a line start; they join the pyramid in order.
    std::vector<std::unique_ptr<Part>> parts;
    const std::uint64_t size = file->size();
    const auto count =
        static_cast<unsigned>(std::min<std::uint64_t>(kMaxParts, size / m_partBytes));
    if (count > 1) {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        // The separator first, from the head of the file, so that every part holds to it.
        file->setEnd(LineStartFrom(fd, 1U << 20U, size));
        file->readSome(sink, RecordFileReader::kBlockSize);
        const char separator = file->reader().decimalSeparator();
        std::vector<std::uint64_t> starts{file->reader().consumedBytes()};
        for (unsigned k = 1; k < count; ++k) {
            starts.push_back(std::max(starts.back(), LineStartFrom(fd, size / count * k, size)));
        }
        ::close(fd);
        file->setEnd(starts[1]);
        for (unsigned k = 1; k < count; ++k) {
            const std::uint64_t partEnd = k + 1 == count ? 0 : starts[k + 1];
            parts.push_back(std::make_unique<Part>(m_path, starts[k], partEnd, separator));
            Part* part = parts.back().get();
            part->thread = std::thread([part, this] { part->read(m_stop); });
        }
    }
    std::uint64_t rowsBefore = 0;  // rows of the readers before `file`
    bool finished = false;
    while (!m_stop) {
        const RecordFileReader::Step step = file->readSome(sink, RecordFileReader::kBlockSize);
        if (step == RecordFileReader::Step::AtEnd && !parts.empty()) {
            // The first part is read: the others join in order, and a reader goes on from the
            // end of the last one, with the offsets and line numbers of the whole file.
            std::uint64_t lines = file->reader().lines();
            rowsBefore = file->reader().rows();
            for (const std::unique_ptr<Part>& part : parts) {
                part->thread.join();
                m_pyramid.append(part->pyramid);
                const std::lock_guard lock(m_mutex);
                for (RecordProblem p : part->problems) {
                    p.lineNumber += lines;
                    if (m_status.problems.size() < kKeptProblems) {
                        m_status.problems.push_back(RecordProblemText(p));
                    }
                }
                m_status.problemCount += part->problemCount;
                lines += part->file.reader().lines();
                rowsBefore += part->file.reader().rows();
            }
            const RecordReader& last = parts.back()->file.reader();
            file = std::make_unique<RecordFileReader>(
                RecordReaderOptions{last.decimalSeparator(), last.consumedBytes(), lines});
            sink.resume(last.consumedBytes());
            parts.clear();
            if (!file->open(m_path, error)) {
                const std::lock_guard lock(m_mutex);
                m_status.error = error;
                m_status.ended = true;
                m_changed = true;
                return;
            }
            continue;
        }
        const bool atEnd = step != RecordFileReader::Step::Read;
        const bool over = step == RecordFileReader::Step::Shrank ||
                          step == RecordFileReader::Step::Replaced ||
                          step == RecordFileReader::Step::Failed;
        if (atEnd && !m_follow && !finished) {
            file->finish(sink);  // a torn last line or an empty file is told now
            finished = true;
        }
        m_pyramid.flush();
        m_separator = file->reader().decimalSeparator();
        {
            const std::lock_guard lock(m_mutex);
            m_status.bytesRead = file->reader().consumedBytes();
            for (const std::unique_ptr<Part>& part : parts) {
                m_status.bytesRead += part->bytesRead;
            }
            m_status.fileSize = std::max(file->size(), file->offset());
            m_status.lines = file->reader().lines();
            m_status.rows = rowsBefore + file->reader().rows();
            m_status.readToEnd = m_status.readToEnd || atEnd;
            m_status.waitingForLineEnd = file->reader().pendingBytes() != 0 && !finished;
            m_status.separator = file->reader().decimalSeparator();
            if (step == RecordFileReader::Step::Failed) {
                m_status.error = file->error();
            }
            m_status.ended = over || finished;
        }
        m_changed = true;
        if (over || finished) {
            return;
        }
        if (atEnd) {
            // Followed: look again in a moment, waking often enough to stop at once.
            for (int waited = 0; waited < m_followPeriodMs && !m_stop; waited += 10) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
}

std::vector<RecordRow> RecordSource::rowsBetween(std::uint64_t begin, std::uint64_t end,
                                                 std::size_t maxRows) const {
    CollectRows out(maxRows);
    if (end <= begin) {
        return {};
    }
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    RecordReader reader({m_separator.load()});
    std::string block(std::min<std::uint64_t>(end - begin, 1U << 20U), '\0');
    std::uint64_t at = begin;
    while (at < end && out.rows.size() < maxRows) {
        const std::size_t want = std::min<std::uint64_t>(end - at, block.size());
        const ssize_t n = ::pread(fd, block.data(), want, static_cast<off_t>(at));
        if (n <= 0) {
            break;
        }
        reader.feed(std::string_view(block.data(), static_cast<std::size_t>(n)), out);
        at += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    return out.rows;
}

}  // namespace vantrel::viewer
