#include "recording/record_session.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "recording/record_file.h"
#include "recording/record_text.h"
#include "texts/ui_text.h"

namespace vantrel {

namespace {

constexpr const char* kStart = VANTREL_TEXT("Recording", "Старт");
constexpr const char* kStop = VANTREL_TEXT("Recording", "Стоп");
// Numbered names tried after the plain one before a start gives up; only reached when that many
// files of the same second already exist.
constexpr int kMaxSuffix = 999;

std::string withSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') {
        directory += '/';
    }
    return directory;
}

std::string fullPath(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.lexically_normal().string();
}

std::string reasonOf(int error) {
    return std::strerror(error);
}

}  // namespace

RecordSession::RecordSession(char prefix, Label& nameLabel, Button& startStop, Clock& clock,
                             std::string directory)
    : m_prefix(prefix),
      m_label(nameLabel),
      m_button(startStop),
      m_clock(clock),
      m_directory(withSlash(std::move(directory))),
      m_layoutHint(nameLabel.hint()) {}

// What the label's hint source holds of the session: the session while it lives, and the text
// it gave last, which the label goes on showing once the session is gone.
struct RecordSession::HintLink {
    const RecordSession* session = nullptr;
    std::string last;
};

RecordSession::~RecordSession() {
    close();
    if (m_hintLink) {
        m_hintLink->last = hintText();
        m_hintLink->session = nullptr;
    }
}

void RecordSession::StartStopClick() {
    // One reading for date and time, so that a click at midnight names a real moment.
    const auto [date, time] = m_clock.now();

    if (m_state == FileState::Open) {
        close();
        m_label.setFontColor(colors::Red);
        m_button.setCaption(ShownText("Recording", kStart));
        showHint();
        return;
    }

    std::string name = RecordFileName(m_prefix, date, time);
    for (int suffix = 2; !createFile(name) && errno == EEXIST && suffix <= kMaxSuffix; ++suffix) {
        name = RecordFileName(m_prefix, date, time, suffix);
    }
    const int createError = errno;
    m_label.setCaption(name);
    m_path = fullPath(m_directory + name);
    m_lines = 0;
    m_silent = false;
    if (m_fd >= 0) {
        m_state = FileState::Open;
        m_label.setFontColor(colors::Green);
        m_button.setCaption(ShownText("Recording", kStop));
    } else {
        m_reason = reasonOf(createError);
        if (m_log) {
            m_log(m_path + ": could not be created: " + m_reason);
        }
        m_state = FileState::Failed;
        m_label.setFontColor(colors::Red);
        m_button.setCaption(ShownText("Recording", kStart));
    }
    showHint();
}

void RecordSession::instrumentSilent() {
    if (m_state != FileState::Open || m_silent) {
        return;
    }
    m_silent = true;
    if (!m_failing) {
        m_label.setFontColor(colors::Amber);
    }
    showHint();
}

void RecordSession::showHint() {
    if (!m_hintLink) {
        m_hintLink = std::make_shared<HintLink>();
        m_hintLink->session = this;
    }
    m_label.setHintSource([link = m_hintLink] {
        if (link->session != nullptr) {
            link->last = link->session->hintText();
        }
        return link->last;
    });
}

std::string RecordSession::hintText() const {
    std::string hint = m_layoutHint;
    hint += '\n';
    hint += m_path;
    hint += '\n';
    switch (m_state) {
        case FileState::Open:
            if (m_failing) {
                hint += ShownText("Recording", "Ошибка записи: %1").arg(m_reason).str();
            } else {
                hint += m_silent
                            ? ShownText("Recording",
                                        "Идёт запись, строк записано: %1, нет данных от прибора")
                                  .arg(std::to_string(m_lines))
                                  .str()
                            : ShownText("Recording", "Идёт запись, строк записано: %1")
                                  .arg(std::to_string(m_lines))
                                  .str();
            }
            break;
        case FileState::Closed:
            hint += ShownText("Recording", "Запись остановлена, строк записано: %1")
                        .arg(std::to_string(m_lines))
                        .str();
            break;
        case FileState::Failed:
            hint += ShownText("Recording", "Файл не создан: %1").arg(m_reason).str();
            break;
    }
    return hint;
}

bool RecordSession::createFile(const std::string& name) {
    m_fd = CreateNewFile(m_directory + name);
    if (m_fd < 0) {
        return false;
    }
    // Advisory only: it keeps out readers and writers that ask for a lock, nobody else. A file
    // system without flock records just the same.
    const int saved = errno;
    (void)::flock(m_fd, LOCK_EX | LOCK_NB);
    errno = saved;
    m_offset = m_lineEnd = 0;
    m_inLine = m_lineFailed = m_failing = false;
    return true;
}

void RecordSession::close() {
    if (m_fd >= 0) {
        if (m_inLine || m_offset != m_lineEnd) {
            cutFragment();
        }
        // Stopping is the moment the user takes the file away: have it on the disk by then.
        (void)::fsync(m_fd);
        (void)::close(m_fd);  // a failed close leaves nothing to retry on Linux
        m_fd = -1;
    }
    m_state = FileState::Closed;
    m_inLine = false;
    m_line.clear();
}

void RecordSession::beginLine() {
    if (m_state != FileState::Open) {
        return;
    }
    m_lineFailed = m_offset != m_lineEnd && !cutFragment();
    if (m_lineFailed) {
        writeFailed();
    }
    m_line.clear();
    m_inLine = true;
}

bool RecordSession::write(std::string_view bytes) {
    if (m_state != FileState::Open) {
        return false;
    }
    if (!m_inLine) {
        beginLine();
    }
    if (m_lineFailed) {
        return false;
    }
    m_line.append(bytes);
    return true;
}

bool RecordSession::endLine() {
    if (m_state != FileState::Open) {
        return false;
    }
    bool whole = write("\r\n");
    if (whole && !WriteAll(m_fd, m_line, m_offset)) {
        whole = false;
        writeFailed();
    }
    m_line.clear();
    m_inLine = false;
    m_lineFailed = false;
    if (whole) {
        m_lineEnd = m_offset;
        ++m_lines;
        if (m_failing && m_log) {
            m_log(m_path + ": writing again");
        }
        if (m_failing || m_silent) {
            m_failing = false;
            m_silent = false;
            m_label.setFontColor(colors::Green);
            showHint();
        }
    }
    return whole;
}

void RecordSession::writeFailed() {
    if (!m_failing) {
        m_reason = reasonOf(errno);
        if (m_log) {
            m_log(m_path + ": write failed: " + m_reason);
        }
        m_failing = true;
        m_label.setFontColor(colors::Red);
        showHint();
    }
}

bool RecordSession::cutFragment() {
    if (m_offset != m_lineEnd) {
        if (::ftruncate(m_fd, m_lineEnd) == 0 && ::lseek(m_fd, m_lineEnd, SEEK_SET) == m_lineEnd) {
            m_offset = m_lineEnd;
        } else if (WriteAll(m_fd, "\r\n", m_offset)) {
            // The fragment could not be removed: end it, so that it stands as a line of its own
            // and the next line is not glued to it.
            m_lineEnd = m_offset;
        } else {
            return false;
        }
    }
    m_inLine = false;
    return true;
}

}  // namespace vantrel
