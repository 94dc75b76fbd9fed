// Reading record files of any length in one streaming pass: bytes go in in blocks of any size,
// whole CR LF lines come out decoded as RecordRow (recording/record_row.h), and every line that
// cannot be read is reported with its line number while the lines around it are still read.
//
// - Only whole lines are decoded: the bytes after the last line end are held back until their
//   line end arrives (a file still being written), or reported as a torn last line by finish().
// - The decimal separator is the one given in the options, else told from the first value
//   written with one; a line using the other separator afterwards is reported (MixedSeparators)
//   and skipped. Meter lines and sample-less lines carry no separator and read either way.
// - Each line stands alone, so the mode may change from one line to the next, and logger and
//   meter lines may even share a file.
// - A line is at most kMaxRecordLineLength bytes; a longer one is reported once and skipped up
//   to its line end, so the reader's memory stays bounded whatever the input.
// - A line end is LF with the CR before it; a line ended by a bare LF is read the same way.
//
// Typical use, a whole file:
//     struct Rows : RecordSink { void row(const RecordRow& r) override {...}
//                                void problem(const RecordProblem& p) override {...} };
//     Rows rows; std::string error;
//     if (!ReadRecordFile(path, {}, rows, error)) { /* could not open or read: error */ }
// A file still being written: RecordFileReader::readSome() again and again, finish() at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "recording/record_row.h"

namespace vantrel {

inline constexpr std::size_t kMaxRecordLineLength = 1024;

enum class RecordProblemKind : std::uint8_t {
    NotRecordLine,    // the fields do not form any of the layouts (count, digits, mode)
    NotText,          // control characters or bytes above 126 in the line (a binary file)
    LineTooLong,      // more than kMaxRecordLineLength bytes before the line end
    BadDate,          // a day or a time of day that does not exist (31022013, 250000000)
    BadNumber,        // a value that is not a number of the form its column is written in
    MixedSeparators,  // a decimal separator other than the file's
    OutOfOrder,       // a stamp earlier than the line before (the row is still delivered)
    TornLastLine,     // bytes after the last line end when the file ends (not decoded)
    EmptyFile,        // the file holds no byte at all (line 0)
    NoRecordLines,    // the file ended without one readable line (line 0)
    FileShrank,       // the followed file became shorter than what was read (line 0)
    FileReplaced,     // the followed path now names another file (line 0)
};

struct RecordProblem {
    std::uint64_t lineNumber = 0;  // 1 for the first line; 0 for the file as a whole
    RecordProblemKind kind = RecordProblemKind::NotRecordLine;
    // The offending text, shortened to at most 40 bytes of printable characters (may be empty).
    std::string detail;
};

// A one-line Russian reason for the window and the command line ("дата не существует").
const char* RecordProblemReason(RecordProblemKind kind);
// "строка 12: дата не существует: 31022013", or the reason alone for line 0.
std::string RecordProblemText(const RecordProblem& problem);

// Receives what the reader decodes, in file order. A row is valid only during the call.
class RecordSink {
  public:
    virtual ~RecordSink() = default;
    virtual void row(const RecordRow& row) = 0;
    virtual void problem(const RecordProblem& problem) = 0;
};

struct RecordReaderOptions {
    char decimalSeparator = 0;  // ',' or '.', or 0 to tell it from the file's contents
    // Where the bytes fed begin in the file, at a line start, and how many lines come before
    // it: offsets and line numbers are then those of the whole file (a part of a file read on
    // its own). An empty input or one without a readable line is told only from offset 0.
    std::uint64_t startOffset = 0;
    std::uint64_t linesBefore = 0;
};

// Decodes one line without its line end (no CR, no LF). `separator` is the file's decimal
// separator or 0 while unknown; a line that settles it sets it. Fills `row` (all but
// lineNumber, endOffset and outOfOrder) and returns true, or fills `problem` (all but
// lineNumber) and returns false. The step the streaming reader takes for each line.
bool DecodeRecordLine(std::string_view line, char& separator, RecordRow& row,
                      RecordProblem& problem);

// The streaming decoder: feed() blocks, finish() at the end of the input.
class RecordReader {
  public:
    explicit RecordReader(RecordReaderOptions options = {});

    // Decodes every line completed by `bytes` and holds back the rest.
    void feed(std::string_view bytes, RecordSink& sink);
    // The end of the input: reports a torn last line (its bytes are not decoded), an empty
    // input, or an input with no readable line.
    void finish(RecordSink& sink);
    // Forgets the held-back bytes of an unfinished line: the caller re-reads them from
    // consumedBytes() on (a file whose writer cut an unfinished line back).
    void dropPending();

    // The file offset just after the last whole line (startOffset before any).
    std::uint64_t consumedBytes() const { return m_consumed; }
    // Bytes of an unfinished line held back.
    std::size_t pendingBytes() const { return m_pendingSize; }
    // Lines seen so far (whole ones), readable or not.
    std::uint64_t lines() const { return m_lineNumber; }
    std::uint64_t rows() const { return m_rows; }
    std::uint64_t problems() const { return m_problems; }
    // The file's decimal separator, 0 while none has been seen or given.
    char decimalSeparator() const { return m_separator; }

  private:
    void line(std::string_view text, RecordSink& sink);
    void report(RecordSink& sink, RecordProblem& problem);

    char m_separator;
    std::string m_pending;          // an unfinished line's bytes, at most kMaxRecordLineLength
    std::size_t m_pendingSize = 0;  // its full length so far (beyond m_pending when too long)
    std::uint64_t m_consumed = 0;
    std::uint64_t m_lineNumber = 0;
    std::uint64_t m_rows = 0;
    std::uint64_t m_problems = 0;
    std::uint64_t m_fed = 0;
    std::uint64_t m_start = 0;
    std::int64_t m_lastStamp = 0;
    bool m_haveStamp = false;
    RecordRow m_row;
    RecordProblem m_problem;
};

// A record file read from its start in blocks, and followed while it grows. Not copyable.
class RecordFileReader {
  public:
    static constexpr std::size_t kBlockSize = 4U << 20U;

    // Reads from options.startOffset on (see RecordReaderOptions).
    explicit RecordFileReader(RecordReaderOptions options = {});
    ~RecordFileReader();
    RecordFileReader(const RecordFileReader&) = delete;
    RecordFileReader& operator=(const RecordFileReader&) = delete;

    // Opens `path` for reading (O_RDONLY | O_CLOEXEC; a directory or other non-regular file is
    // refused). False with `error` set to "<path>: <system reason>".
    bool open(const std::string& path, std::string& error);

    enum class Step {
        Read,      // bytes were read; call again
        AtEnd,     // nothing more for now (follow: call again later)
        Shrank,    // the file is shorter than what was read: FileShrank was reported
        Replaced,  // the path names another file now: FileReplaced was reported
        Failed,    // a read error: error() says it
    };
    // Reads up to `maxBytes` more into the sink. After Shrank or Replaced every later call
    // returns the same without reporting it again (the rows read so far stay valid). The bytes
    // of an unfinished last line are read again from its start at each call, so a line its
    // writer cut back and wrote anew (a failed line dropped) reads as the new line, with no
    // problem; a file cut back only within that line is read on from the last whole line.
    Step readSome(RecordSink& sink, std::size_t maxBytes = kBlockSize);
    // Reads no byte at or beyond `end` (0: no end), which lies at a line start: the bytes
    // after it are another reader's. Reaching it reads as AtEnd.
    void setEnd(std::uint64_t end) { m_end = end; }
    // The end of the reading: RecordReader::finish().
    void finish(RecordSink& sink) { m_reader.finish(sink); }

    const RecordReader& reader() const { return m_reader; }
    // The file's size at the last look (for progress), and the bytes read so far.
    std::uint64_t size() const { return m_size; }
    std::uint64_t offset() const { return m_offset; }
    const std::string& error() const { return m_error; }
    const std::string& path() const { return m_path; }

  private:
    bool refreshSize(RecordSink& sink, Step& step);

    RecordReader m_reader;
    std::string m_path;
    std::string m_error;
    std::string m_block;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    std::uint64_t m_end = 0;
    Step m_stopped = Step::Read;  // Shrank or Replaced once told: the reading has ended
};

// Reads the whole file at `path` into `sink` and finishes it. False only when the file could
// not be opened or read (`error` says why); problems of its lines go to the sink.
bool ReadRecordFile(const std::string& path, RecordReaderOptions options, RecordSink& sink,
                    std::string& error);

// The names these had before the project's names became PascalCase, kept while callers move
// over (the command line's export); new code uses the names above.
inline std::string recordProblemText(const RecordProblem& problem) {
    return RecordProblemText(problem);
}
inline bool readRecordFile(const std::string& path, RecordReaderOptions options, RecordSink& sink,
                           std::string& error) {
    return ReadRecordFile(path, options, sink, error);
}

}  // namespace vantrel
