/*
 * Reads record files piece by piece and delivers rows and problems to a sink. RecordFileReader
 * follows a file on disk and feeds its blocks to a RecordReader, which cuts them into lines,
 * decodes each one and checks the order of the stamps. The two share the notion of consumed bytes,
 * the end of the last whole line, and go back to it when an unfinished line has to be read again.
 * Reading steps can be repeated while a file grows; finish() comes last, because it judges what is
 * left over.
 */
#include "recording/record_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "texts/ui_text.h"

namespace vantrel {

namespace {

// Indexed by the kind's value, so the order must follow RecordProblemKind. The texts are the
// source strings; RecordProblemText() translates them.
constexpr std::array<const char*, 12> kReasons{
    VANTREL_TEXT("RecordReader", "не строка записи"),
    VANTREL_TEXT("RecordReader", "не текст (двоичные данные)"),
    VANTREL_TEXT("RecordReader", "слишком длинная строка"),
    VANTREL_TEXT("RecordReader", "дата или время не существуют"),
    VANTREL_TEXT("RecordReader", "не число"),
    VANTREL_TEXT("RecordReader", "другой десятичный разделитель"),
    VANTREL_TEXT("RecordReader", "время раньше предыдущей строки"),
    VANTREL_TEXT("RecordReader", "последняя строка оборвана"),
    VANTREL_TEXT("RecordReader", "пустой файл"),
    VANTREL_TEXT("RecordReader", "ни одной строки записи"),
    VANTREL_TEXT("RecordReader", "файл стал короче прочитанного"),
    VANTREL_TEXT("RecordReader", "файл заменён или удалён"),
};

}  // namespace

const char* RecordProblemReason(RecordProblemKind kind) {
    return kReasons[static_cast<std::size_t>(kind)];
}

std::string RecordProblemText(const RecordProblem& problem) {
    std::string text;
    // Zero marks a problem of the whole file, which has no line to name.
    if (problem.lineNumber != 0) {
        text = ShownText("RecordReader", "строка %1: ").arg(std::to_string(problem.lineNumber));
    }
    text += TranslatedText("RecordReader", RecordProblemReason(problem.kind));
    if (!problem.detail.empty()) {
        text += ": ";
        text += problem.detail;
    }
    return text;
}

// A start offset and a line count let a reader resume inside a file: offsets and line numbers go
// on from there. The offset has to be the start of a line.
RecordReader::RecordReader(RecordReaderOptions options)
    : m_separator(options.decimalSeparator),
      m_consumed(options.startOffset),
      m_lineNumber(options.linesBefore),
      m_fed(options.startOffset),
      m_start(options.startOffset) {
    m_pending.reserve(kMaxRecordLineLength + 1);
}

// The sink gets a reference to a problem that the reader reuses, so a sink that keeps it must copy
// it.
void RecordReader::report(RecordSink& sink, RecordProblem& problem) {
    ++m_problems;
    sink.problem(problem);
}

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// A line of the same date as the line before, in the first hour of the day, after a line of
// the last hour.
bool StraddlesMidnight(std::int64_t before, std::int64_t stamp) {
    constexpr std::int64_t kHourMs = 3'600'000;
    const auto dayOf = [](std::int64_t ms) {
        // Rounds down for stamps before 1970: -1 belongs to day -1, not to day 0.
        return ms >= 0 ? ms / kMillisecondsPerDay : (ms + 1) / kMillisecondsPerDay - 1;
    };
    const std::int64_t day = dayOf(stamp);
    // 23:59:59.990 followed by 00:00:00.010 of the same date qualifies. After a line at 22:59 it
    // does not, and the stamp is treated as out of order.
    return day == dayOf(before) && before - day * kMillisecondsPerDay >= 23 * kHourMs &&
           stamp - day * kMillisecondsPerDay < kHourMs;
}

}  // namespace

void RecordReader::line(std::string_view text, RecordSink& sink) {
    ++m_lineNumber;
    // Accepts CR LF line ends as well as LF.
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    // Set before decoding, because the decoder fills in just the kind and the detail.
    m_problem.lineNumber = m_lineNumber;
    if (!DecodeRecordLine(text, m_separator, m_row, m_problem)) {
        report(sink, m_problem);
        return;
    }
    m_row.lineNumber = m_lineNumber;
    // feed() has already moved m_consumed past this line's LF, so this is an offset from which
    // reading can resume.
    m_row.endOffset = m_consumed;
    if (m_haveStamp && StraddlesMidnight(m_lastStamp, m_row.stamp)) {
        // Written by a window that read a line's date and time one after the other: the line
        // begun just before midnight carries the old date with the new day's time. It is the
        // new day's line.
        m_row.stamp += kMillisecondsPerDay;
        // Recomputed from the stamp, so that 31 December rolls over to 1 January of the next year.
        // The time of day does not change.
        m_row.date = LocalDateTimeOf(m_row.stamp).date;
    }
    // Equal stamps are in order.
    m_row.outOfOrder = m_haveStamp && m_row.stamp < m_lastStamp;
    // An out-of-order stamp becomes the new reference too, so a clock set back is reported once
    // and not for every line after it.
    m_lastStamp = m_row.stamp;
    m_haveStamp = true;
    ++m_rows;
    sink.row(m_row);
    // The row goes out before its problem; RecordExporter relies on this to export the row and
    // ignore the report.
    if (m_row.outOfOrder) {
        m_problem.kind = RecordProblemKind::OutOfOrder;
        // Eighteen characters cover a stamp with a four-digit year: 8 for the date, the ';' and 9
        // for the time.
        m_problem.detail = std::string(text.substr(0, 18));
        report(sink, m_problem);
    }
}

// Blocks may be cut anywhere, even inside a line. The part after the last LF waits in m_pending
// for the next call.
void RecordReader::feed(std::string_view bytes, RecordSink& sink) {
    m_fed += bytes.size();
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const void* found = std::memchr(bytes.data() + pos, '\n', bytes.size() - pos);
        if (found == nullptr) {
            const std::string_view rest = bytes.substr(pos);
            // Stores at most one character more than the longest line, room for a CR, while
            // m_pendingSize counts the full length. An endless line therefore takes no more
            // memory.
            const std::size_t room = kMaxRecordLineLength + 1 - m_pending.size();
            m_pending.append(rest.substr(0, room));
            m_pendingSize += rest.size();
            return;
        }
        const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        const std::string_view piece = bytes.substr(pos, end - pos);
        const std::size_t length = m_pendingSize + piece.size();  // without the LF
        // Advanced before line() runs, which records it as the end offset of the row.
        m_consumed += length + 1;
        pos = end + 1;
        // The CR may stand at the end of the stored part when the LF opens a new block. If that
        // part was clipped, the answer does not matter: the line is then too long with or without
        // a CR.
        const char last =
            !piece.empty() ? piece.back() : (m_pending.empty() ? 0 : m_pending.back());
        if (length - (last == '\r' ? 1 : 0) > kMaxRecordLineLength) {
            // line() is not called for this line, so it is counted here to keep later line numbers
            // right.
            ++m_lineNumber;
            m_problem.lineNumber = m_lineNumber;
            m_problem.kind = RecordProblemKind::LineTooLong;
            m_problem.detail.clear();
            report(sink, m_problem);
        } else if (m_pendingSize == 0) {
            line(piece, sink);
        } else {
            // The length check above ensures that nothing was clipped, so the joined text is the
            // whole line.
            m_pending.append(piece);
            line(m_pending, sink);
        }
        // Cleared only after line() has returned, since it works on a view of m_pending.
        m_pending.clear();
        m_pendingSize = 0;
    }
}

void RecordReader::finish(RecordSink& sink) {
    const bool empty = m_fed == 0;  // before the unfinished line is dropped
    if (m_pendingSize != 0) {
        // Bytes after the last line end: a torn record line, unless they cannot be one (longer
        // than any record line, or bytes no text line has: a binary file without a line feed).
        const std::string_view rest(m_pending);
        const bool text = std::none_of(rest.begin(), rest.end(),
                                       [](char c) { return (c < 0x20 && c != '\r') || c > 0x7E; });
        // The unfinished line is named but not counted.
        m_problem.lineNumber = m_lineNumber + 1;
        m_problem.kind = m_pendingSize > kMaxRecordLineLength ? RecordProblemKind::LineTooLong
                         : !text                              ? RecordProblemKind::NotText
                                                              : RecordProblemKind::TornLastLine;
        m_problem.detail.clear();
        for (const char c : rest.substr(0, 40)) {
            m_problem.detail += (c >= 0x20 && c <= 0x7E) ? c : '?';
        }
        report(sink, m_problem);
        dropPending();
    }
    // A reader that started further into the file may rightly find nothing new, so these two
    // problems are left to a read from the beginning.
    if (m_start == 0 && (empty || m_rows == 0)) {
        m_problem.lineNumber = 0;
        m_problem.kind = empty ? RecordProblemKind::EmptyFile : RecordProblemKind::NoRecordLines;
        m_problem.detail.clear();
        report(sink, m_problem);
    }
}

// Also takes the dropped bytes off m_fed, so they are not counted twice when they are fed again.
void RecordReader::dropPending() {
    m_pending.clear();
    m_pendingSize = 0;
    m_fed = m_consumed;
}

RecordFileReader::RecordFileReader(RecordReaderOptions options)
    : m_reader(options), m_offset(options.startOffset) {}

RecordFileReader::~RecordFileReader() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// The reader takes over the descriptor only after every check has passed; on failure it is closed
// here and `error` names the path.
bool RecordFileReader::open(const std::string& path, std::string& error) {
    m_path = path;
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Checks the opened descriptor and not the path, so the answer concerns the very file that
    // will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error =
            path + ": " +
            (S_ISDIR(st.st_mode)
                 ? TranslatedText("RecordReader", VANTREL_TEXT("RecordReader", "это папка"))
                 : TranslatedText("RecordReader", VANTREL_TEXT("RecordReader", "не обычный файл")));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(st.st_size);
    // Device and inode identify the file, so readSome() can later tell whether the path still
    // leads to it.
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
}

bool RecordFileReader::refreshSize(RecordSink& sink, Step& step) {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        m_error = m_path + ": " + std::strerror(errno);
        step = Step::Failed;
        return false;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // With 100 bytes consumed and 120 read, a size of 110 rewinds to 100, while a size of 90 ends
    // the reading because rows already delivered have lost their lines.
    if (size < m_offset) {
        if (size < m_reader.consumedBytes()) {
            RecordProblem problem;
            problem.kind = RecordProblemKind::FileShrank;
            sink.problem(problem);
            step = Step::Shrank;
            return false;
        }
        // Only the unfinished line was cut back: read on from the last whole line.
        m_reader.dropPending();
        m_offset = m_reader.consumedBytes();
    }
    m_size = size;
    return true;
}

// Read means that the file yielded new bytes and the call is worth repeating at once; AtEnd means
// nothing new for now, and a later call may find more.
RecordFileReader::Step RecordFileReader::readSome(RecordSink& sink, std::size_t maxBytes) {
    if (m_stopped != Step::Read) {
        return m_stopped;
    }
    if (m_fd < 0) {
        m_error = m_path + ": " +
                  TranslatedText("RecordReader", VANTREL_TEXT("RecordReader", "не открыт"));
        return Step::Failed;
    }
    Step step = Step::Read;
    if (!refreshSize(sink, step)) {
        // Shrank is remembered and returned from then on; a failed fstat is not, so the next call
        // tries again.
        m_stopped = step == Step::Failed ? Step::Read : step;
        return step;
    }
    // Taken before the rewind below, so reading the same unfinished line once more does not pass
    // for progress: from 120 back to 100 and up to 120 again is AtEnd.
    const std::uint64_t known = m_offset;
    if (m_reader.pendingBytes() != 0 && m_reader.pendingBytes() <= kMaxRecordLineLength) {
        // The unfinished line is read again from its start: its writer may have cut it back
        // and written another line in its place since the last call. A line already too long
        // for a record line is read on to its end (read again, one of a block or more would
        // never be passed).
        m_reader.dropPending();
        m_offset = m_reader.consumedBytes();
    }
    if (m_block.size() != kBlockSize) {
        m_block.resize(kBlockSize);
    }
    std::size_t total = 0;
    while (total < maxBytes) {
        std::size_t want = std::min(kBlockSize, maxBytes - total);
        // Zero means no end limit; otherwise no byte at or beyond m_end is read.
        if (m_end != 0) {
            want = static_cast<std::size_t>(
                std::min<std::uint64_t>(want, m_end > m_offset ? m_end - m_offset : 0));
            if (want == 0) {
                break;
            }
        }
        // pread takes its position from m_offset, so a rewind needs no seek.
        const ssize_t n = ::pread(m_fd, m_block.data(), want, static_cast<off_t>(m_offset));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_error = m_path + ": " + std::strerror(errno);
            return Step::Failed;
        }
        if (n == 0) {
            break;
        }
        m_offset += static_cast<std::uint64_t>(n);
        total += static_cast<std::size_t>(n);
        m_reader.feed(std::string_view(m_block.data(), static_cast<std::size_t>(n)), sink);
    }
    m_size = std::max(m_size, m_offset);
    if (m_offset > known) {
        return Step::Read;
    }
    // A bounded read that has reached its limit is done, whatever has happened to the path since.
    if (m_end != 0 && m_offset >= m_end) {
        return Step::AtEnd;
    }
    struct stat st {};
    // Checked only when nothing new was read, so the rest of a renamed or deleted file is still
    // delivered before the replacement is reported.
    if (::stat(m_path.c_str(), &st) != 0 || st.st_dev != m_device || st.st_ino != m_inode) {
        RecordProblem problem;
        problem.kind = RecordProblemKind::FileReplaced;
        sink.problem(problem);
        m_stopped = Step::Replaced;
        return Step::Replaced;
    }
    return Step::AtEnd;
}

// True means that the file could be read, not that it had no problems: those go to the sink. False
// comes with `error` set and without a call of finish().
bool ReadRecordFile(const std::string& path, RecordReaderOptions options, RecordSink& sink,
                    std::string& error) {
    RecordFileReader file(options);
    if (!file.open(path, error)) {
        return false;
    }
    while (true) {
        const RecordFileReader::Step step = file.readSome(sink);
        if (step == RecordFileReader::Step::Failed) {
            error = file.error();
            return false;
        }
        // AtEnd, Shrank and Replaced all end the loop and lead to finish(), which still reports a
        // torn last line.
        if (step != RecordFileReader::Step::Read) {
            break;
        }
    }
    file.finish(sink);
    return true;
}

}  // namespace vantrel
