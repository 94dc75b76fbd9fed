/*
 * Turns record files into one CSV file. ExportCsv refuses a target that is itself an input, opens
 * a temporary file beside it, writes the header row, then passes each part's byte range in blocks
 * to a RecordReader, which hands parsed rows to CsvWriter. CsvWriter drops rows outside the time
 * range and appends the rest to the same open stream. The target name is touched only by the final
 * rename, after flush and close have succeeded.
 */
#include "app/viewer/csv_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "recording/record_reader.h"
#include "texts/ui_text.h"

namespace vantrel::viewer {

namespace {

// Receives the reader's rows for one part. It borrows the stream: ExportCsv opens and closes it.
class CsvWriter : public RecordSink {
  public:
    CsvWriter(std::FILE* out, std::int64_t from, std::int64_t to)
        : m_out(out), m_from(from), m_to(to) {}
    void row(const RecordRow& r) override {
        // Half-open test: a row stamped exactly m_to is left out, so two exports that meet at one
        // stamp never share a row.
        if (r.stamp < m_from || r.stamp >= m_to) {
            return;
        }
        std::array<char, 64> b{};
        std::snprintf(b.data(), b.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03d", r.date.year,
                      r.date.month, r.date.day, r.time.hour, r.time.minute, r.time.second,
                      r.time.millisecond);
        // Copied out of b here because b is used again below as the buffer for each number.
        m_line = b.data();
        m_line += ',';
        m_line += RecordLayoutName(r.layout);
        m_line += ',';
        // A negative status leaves the field empty; its comma is written either way.
        if (r.status >= 0) {
            m_line += std::to_string(r.status);
        }
        for (int c = 0; c < kRecordColumnCount; ++c) {
            // The comma comes before the test for a value, so a missing column still takes its
            // place and later ones do not shift.
            m_line += ',';
            const auto column = static_cast<RecordColumn>(c);
            if (!r.has(column)) {
                continue;
            }
            const double v = r.get(column);
            if (std::isnan(v)) {
                m_line += "NaN";
            } else if (std::isinf(v)) {
                m_line += v < 0 ? "-inf" : "inf";
            } else {
                const int decimals = r.decimalsOf(column);
                // With 3 decimals, 1 is written as 1.000; with a negative count to_chars picks the
                // shortest text that reads back as the same double, here 1. It ignores the locale,
                // so the separator is a point everywhere.
                const auto [end, ec] = decimals >= 0
                                           ? std::to_chars(b.data(), b.data() + b.size(), v,
                                                           std::chars_format::fixed, decimals)
                                           : std::to_chars(b.data(), b.data() + b.size(), v);
                // If the text does not fit in b, the appended range is empty and so is the field.
                m_line.append(b.data(), ec == std::errc() ? end : b.data());
            }
        }
        m_line += "\r\n";
        std::fwrite(m_line.data(), 1, m_line.size(), m_out);
    }
    // Reported problems add no row and do not stop the export.
    void problem(const RecordProblem&) override {}

  private:
    std::FILE* m_out;
    std::int64_t m_from;
    std::int64_t m_to;
    std::string m_line;
};

}  // namespace

namespace {

// Device and inode together identify a file, so a link or another spelling of the path still
// matches.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `out` exists and is one of the files the export reads: replacing it would destroy
// the recording before its lines were read.
bool isASource(const std::vector<ExportPart>& parts, const std::string& out) {
    struct stat target {};
    if (::stat(out.c_str(), &target) != 0) {
        return false;
    }
    for (const ExportPart& part : parts) {
        struct stat source {};
        // A part that cannot be examined is passed over here; ExportCsv reports it when opening it
        // fails.
        if (::stat(part.path.c_str(), &source) == 0 && sameFile(source, target)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ExportCsv(const std::vector<ExportPart>& parts, std::int64_t from, std::int64_t to,
               const std::string& out, std::string& error) {
    if (isASource(parts, out)) {
        error =
            out + ": " +
            ShownText("Viewer", "это файл записи, который экспортируется; выберите другой").str();
        return false;
    }
    // Written beside the target and put in its place once whole: a failed export leaves a file
    // that was there as it was.
    std::string temporary;
    int fd = -1;
    // O_EXCL refuses a name already in use, and only that refusal leads to the next number;
    // another error, such as a missing directory, would repeat and ends the loop.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = out + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (file == nullptr) {
        // The message is built before close and unlink, which may change errno.
        error = out + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
        }
        return false;
    }
    // Usable only while the stream is open, since it closes it. The reason arrives as finished
    // text, so the cleanup cannot alter the error it describes.
    const auto fail = [&](const std::string& reason) {
        std::fclose(file);
        ::unlink(temporary.c_str());
        error = reason;
        return false;
    };
    std::string header = "time,mode,status";
    for (int c = 0; c < kRecordColumnCount; ++c) {
        const RecordColumnInfo& info = RecordColumnInfoOf(static_cast<RecordColumn>(c));
        header += ',';
        header += info.name;
        // A column without a unit keeps its bare name, with no trailing underscore.
        if (info.unit[0] != '\0') {
            header += std::string("_") + info.unit;
        }
    }
    header += "\r\n";
    std::fwrite(header.data(), 1, header.size(), file);
    std::string block(1U << 20U, '\0');
    for (const ExportPart& part : parts) {
        const int source = ::open(part.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (source < 0) {
            return fail(part.path + ": " + std::strerror(errno));
        }
        CsvWriter writer(file, from, to);
        // Made anew for each part, because the decimal separator belongs to the file.
        RecordReader reader({part.separator});
        for (std::uint64_t at = part.begin; at < part.end;) {
            // A part of 2,500,000 bytes is asked for as 1,048,576, 1,048,576 and 402,848; the
            // offset advances by what was actually read, so a short read loses nothing.
            const std::size_t want = std::min<std::uint64_t>(part.end - at, block.size());
            const ssize_t n = ::pread(source, block.data(), want, static_cast<off_t>(at));
            if (n <= 0) {
                break;
            }
            reader.feed(std::string_view(block.data(), static_cast<std::size_t>(n)), writer);
            at += static_cast<std::uint64_t>(n);
        }
        ::close(source);
    }
    // The fwrite calls go unchecked because the stream's error flag stays set after a failure; the
    // flush brings out errors for data still buffered.
    const bool written = std::ferror(file) == 0 && std::fflush(file) == 0;
    if (!written) {
        return fail(out + ": " + std::strerror(errno));
    }
    // From here the stream is gone whether or not fclose succeeds, so `fail` can no longer be
    // used.
    if (std::fclose(file) != 0) {
        ::unlink(temporary.c_str());
        error = out + ": " + std::strerror(errno);
        return false;
    }
    // Both names lie in one directory, so the rename replaces the target in one step and readers
    // see either the old file or the whole new one.
    if (::rename(temporary.c_str(), out.c_str()) != 0) {
        error = out + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace vantrel::viewer
