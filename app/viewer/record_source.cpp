#include "app/viewer/record_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace vantrel::viewer {

namespace {

// Adds each row to the pyramid with the offset its line starts at (the end of the line before,
// so a bad line before it is read again with it, and skipped again, by a detail read).
class PyramidSink : public RecordSink {
  public:
    PyramidSink(SamplePyramid& pyramid, std::mutex& mutex, SourceStatus& status)
        : m_pyramid(pyramid), m_mutex(mutex), m_status(status) {}
    void row(const RecordRow& r) override {
        m_pyramid.add(r, m_lineStart);
        m_lineStart = r.endOffset;
    }
    void problem(const RecordProblem& p) override {
        const std::lock_guard lock(m_mutex);
        ++m_status.problemCount;
        if (m_status.problems.size() < RecordSource::kKeptProblems) {
            m_status.problems.push_back(recordProblemText(p));
        }
    }

  private:
    SamplePyramid& m_pyramid;
    std::mutex& m_mutex;
    SourceStatus& m_status;
    std::uint64_t m_lineStart = 0;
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

RecordSource::RecordSource(std::string path, bool follow, int followPeriodMs)
    : m_path(std::move(path)),
      m_follow(follow),
      m_followPeriodMs(followPeriodMs),
      m_thread([this] { run(); }) {}

RecordSource::~RecordSource() {
    m_stop = true;
    m_thread.join();
}

SourceStatus RecordSource::status() const {
    const std::lock_guard lock(m_mutex);
    return m_status;
}

void RecordSource::run() {
    RecordFileReader file;
    std::string error;
    if (!file.open(m_path, error)) {
        const std::lock_guard lock(m_mutex);
        m_status.error = error;
        m_status.ended = true;
        m_changed = true;
        return;
    }
    PyramidSink sink(m_pyramid, m_mutex, m_status);
    bool finished = false;
    while (!m_stop) {
        const RecordFileReader::Step step = file.readSome(sink, RecordFileReader::kBlockSize);
        const bool atEnd = step != RecordFileReader::Step::Read;
        const bool over = step == RecordFileReader::Step::Shrank ||
                          step == RecordFileReader::Step::Replaced ||
                          step == RecordFileReader::Step::Failed;
        if (atEnd && !m_follow && !finished) {
            file.finish(sink);  // a torn last line or an empty file is told now
            finished = true;
        }
        m_pyramid.flush();
        m_separator = file.reader().decimalSeparator();
        {
            const std::lock_guard lock(m_mutex);
            m_status.bytesRead = file.reader().consumedBytes();
            m_status.fileSize = std::max(file.size(), file.offset());
            m_status.lines = file.reader().lines();
            m_status.rows = file.reader().rows();
            m_status.readToEnd = m_status.readToEnd || atEnd;
            m_status.waitingForLineEnd = file.reader().pendingBytes() != 0 && !finished;
            m_status.separator = file.reader().decimalSeparator();
            if (step == RecordFileReader::Step::Failed) {
                m_status.error = file.error();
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
