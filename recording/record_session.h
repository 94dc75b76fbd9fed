// One instrument's recording session: its record file (closed, open or failed), prefix letter,
// name label and Start/Stop button.
//
// Starting creates a new file named after the start time in the session's directory (the
// process's current directory in the program); an existing file is never replaced: when the
// name is taken the first free numbered name is used (v15092012172546-2.csv, -3, ...), and the
// label shows the name actually created. While the session is open the file carries an advisory
// exclusive lock (flock), so that cooperating readers can tell that it is still being written.
//
// The acquisition cycles write record lines while isOpen(): beginLine(), write() per piece,
// endLine() for the CR LF. The pieces are gathered and the whole line, CR LF included, goes to
// the operating system in one unbuffered write(2) when the line ends (a short write is
// completed), so a program following the file never sees a line cut by our own writes. The
// session knows the line boundaries so that the file only ever holds whole lines, and the label
// tells the truth about them:
// - a failing write turns the label red at once; the button stays "Стоп" and the session stays
//   open, so the next line is tried as usual;
// - a line whose write failed fails whole: the part of it that reached the file is cut off
//   before the next line starts (or at close), so a line is never glued to a fragment;
// - the label turns green again at the end of the next line written whole.
//
// While the session is open but its instrument is absent or does not answer (instrumentSilent()),
// the label turns amber until the next line is written whole; a label red for failing writes
// stays red. The label's hint keeps the layout's first line and adds the file's full path and the
// session's state in words:
//   Название конечного файла
//   /home/user/records/v15092012172546.csv
//   Идёт запись, строк записано: 12             (open; "нет данных от прибора" added when amber)
//   Запись остановлена, строк записано: 12      (stopped)
//   Файл не создан: <the system's reason>       (the start failed)
//   Ошибка записи: <the system's reason>        (writes failing)
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "controls/controls.h"
#include "controls/services.h"
#include "recording/reading_observer.h"

namespace vantrel {

class RecordSession {
  public:
    enum class FileState { Closed, Open, Failed };

    // `directory` is where the files are created: empty for the current directory, else a
    // directory path (a '/' is added where it has none at its end). The label shows the bare
    // file name either way; the hint the full path.
    RecordSession(char prefix, Label& nameLabel, Button& startStop, Clock& clock,
                  std::string directory = {});
    RecordSession(const RecordSession&) = delete;
    RecordSession& operator=(const RecordSession&) = delete;
    // Closes the file; the controls are not touched.
    ~RecordSession();

    // The Start/Stop button's click: stops an open session, else starts a new one.
    void StartStopClick();
    // Closes the file if it is open; the state becomes closed. The label and the button are left
    // as they are (used when the window goes away).
    void close();

    // True only in the state open.
    bool isOpen() const { return m_state == FileState::Open; }
    FileState state() const { return m_state; }
    // True while the writes of the current or the last line failed (the label is red).
    bool writesFailing() const { return m_failing; }
    // True from instrumentSilent() until the next line written whole (the label is amber).
    bool silent() const { return m_silent; }
    // Whole lines written since the last start.
    std::uint64_t linesWritten() const { return m_lines; }
    // The full path of the file of the last start; empty before any.
    const std::string& path() const { return m_path; }

    // The session's instrument is absent or did not answer: while open, the label turns amber
    // (unless red for failing writes) until the next line is written whole.
    void instrumentSilent();

    // Where a failed creation, the first failing write and the recovery are told, one line each
    // with the file's path and the system's reason (nothing by default).
    void setLog(std::function<void(const std::string&)> log) { m_log = std::move(log); }

    // Who is told of every reading accepted for this session's instrument, open or not (not
    // owned; null: nobody). The record lines read it for each tick.
    void setReadingObserver(ReadingObserver* observer) { m_observer = observer; }
    ReadingObserver* readingObserver() const { return m_observer; }

    // Starts a record line. A line that was begun and never ended is dropped: none of it reached
    // the file. Does nothing unless open.
    void beginLine();
    // Adds one piece to the current line; begins a line if none is in progress. False when not
    // open or when the line cannot be written (the file could not be brought back to a line
    // boundary).
    bool write(std::string_view bytes);
    // Adds the line end CR LF and hands the whole line to the operating system in one write (a
    // short write is completed, an interrupted one retried). True when the whole line was
    // written.
    bool endLine();

  private:
    bool createFile(const std::string& name);
    void writeFailed();
    // Hands the name label the source of its hint (the layout's line, the file and the state
    // with its count of lines), which it asks when the hint is read or shown: a new line changes
    // only the count, and nothing is done for it per line.
    void showHint();
    std::string hintText() const;
    // Removes the part of an unfinished or failed line that reached the file. False if the file
    // could not be brought back to a line boundary.
    bool cutFragment();

    char m_prefix;
    Label& m_label;
    Button& m_button;
    Clock& m_clock;
    std::string m_directory;

    FileState m_state = FileState::Closed;
    int m_fd = -1;
    off_t m_offset = 0;     // bytes written to the file so far
    off_t m_lineEnd = 0;    // end of the last line written whole
    bool m_inLine = false;  // a line was begun and not yet ended
    bool m_lineFailed = false;
    std::string m_line;  // the pieces of the current line
    bool m_failing = false;
    bool m_silent = false;
    std::uint64_t m_lines = 0;
    std::string m_path;
    std::string m_reason;  // the system's text of the last failure
    std::string m_layoutHint;
    struct HintLink;
    std::shared_ptr<HintLink> m_hintLink;  // shared with the label's hint source
    std::function<void(const std::string&)> m_log;
    ReadingObserver* m_observer = nullptr;
};

}  // namespace vantrel
