// vantrel-cli export: record files turned into self-describing CSV or JSON lines
// (recording/record_export.h), to stdout or to new files. A file that is not a record file, a
// line that cannot be read or a torn last line is reported with its line number; every line
// before it is still exported, and the run ends with exit 1.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "app/cli/subcommand.h"
#include "recording/record_export.h"
#include "recording/record_file.h"
#include "recording/record_reader.h"

namespace vantrel::cli {

namespace {

namespace fs = std::filesystem;

// CSV unless --to says otherwise; the reader's options change only when --decimal is given.
struct ExportSettings {
    ExportFormat format = ExportFormat::Csv;
    RecordReaderOptions reader;
};

// An output: stdout, or a file created for it (never an existing one).
class Output {
  public:
    Output() = default;
    ~Output() {
        // Leaves stdout open for the rest of the program, and skips the negative descriptor of a
        // failed create().
        if (m_fd > STDERR_FILENO) {
            ::close(m_fd);
        }
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool create(const std::string& path, std::string& error) {
        m_fd = CreateNewFile(path);
        // errno is read straight after the failed call, before another call can change it.
        if (m_fd < 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    bool write(std::string_view text) {
        off_t ignored = 0;
        // After the first failure nothing more is written, so no text follows a gap, and m_error
        // keeps the first reason.
        m_ok = m_ok && WriteAll(m_fd, text, ignored);
        if (!m_ok && m_error.empty()) {
            m_error = std::strerror(errno);
        }
        return m_ok;
    }
    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }

  private:
    int m_fd = STDOUT_FILENO;
    bool m_ok = true;
    std::string m_error;
};

// Exports one file into `out`. True when the whole file was exported.
bool ExportFile(const std::string& path, const ExportSettings& settings, Output& out) {
    // The exporter gets no answer from this callback; a failed write stays in `out`, where the
    // loop below looks for it.
    RecordExporter exporter(settings.format, [&out](std::string_view text) { out.write(text); });
    RecordFileReader reader(settings.reader);
    std::string error;
    if (!reader.open(path, error)) {
        std::fprintf(stderr, "vantrel-cli export: %s\n", error.c_str());
        return false;
    }
    RecordFileReader::Step step = RecordFileReader::Step::Read;
    // Ends when the reader has no more to give or fails, when the exporter stops at a bad line, or
    // when the output fails. The checks below tell these cases apart.
    while (step == RecordFileReader::Step::Read && !exporter.stoppedAt() && out.ok()) {
        step = reader.readSome(exporter);
    }
    if (step == RecordFileReader::Step::Failed) {
        std::fprintf(stderr, "vantrel-cli export: %s\n", reader.error().c_str());
        return false;
    }
    // Skipped once the exporter has stopped. stoppedAt() is asked again further down, so a problem
    // that shows only at the end of the file is reported too.
    if (!exporter.stoppedAt()) {
        reader.finish(exporter);
    }
    if (!out.ok()) {
        std::fprintf(stderr, "vantrel-cli export: writing the export of %s failed: %s\n",
                     path.c_str(), out.error().c_str());
        return false;
    }
    if (const std::optional<RecordProblem>& p = exporter.stoppedAt()) {
        std::fprintf(stderr, "vantrel-cli export: %s: %s (%llu lines before it exported)\n",
                     path.c_str(), ExportProblemText(*p).c_str(),
                     static_cast<unsigned long long>(exporter.rowsExported()));
        return false;
    }
    return true;
}

int RunExport(CommandContext& context) {
    // The largest size_t as the limit of words: any number of record files may be given.
    const ParsedArguments args = ParseArguments(
        context.args, {{"--to", true}, {"--out", true}, {"--decimal", true}, {"--demo"}},
        static_cast<std::size_t>(-1));
    ExportSettings settings;
    if (args.words().empty()) {
        throw UsageError("no record file given");
    }
    if (const std::optional<std::string> to = args.value("--to")) {
        if (*to == "json") {
            settings.format = ExportFormat::JsonLines;
        } else if (*to != "csv") {
            throw UsageError("--to " + *to + ": csv or json");
        }
    }
    if (const std::optional<std::string> d = args.value("--decimal")) {
        if (*d != "," && *d != ".") {
            throw UsageError("--decimal " + *d + ": , or .");
        }
        // The text is exactly one character here, so front() is all of it.
        settings.reader.decimalSeparator = d->front();
    }
    const char* extension = settings.format == ExportFormat::Csv ? ".csv" : ".jsonl";
    // Where each file's export goes: all to stdout, to one new file, or to new files in a
    // directory, named after the record files.
    std::vector<std::string> targets;
    if (const std::optional<std::string> out = args.value("--out")) {
        std::error_code ec;
        // With the error code, a path that does not exist is simply no directory and does not
        // throw: a single FILE then takes it as the name of its new file. Several files need a
        // directory, which WritableDirectory checks.
        if (args.words().size() > 1 || fs::is_directory(*out, ec)) {
            const std::string dir = WritableDirectory("--out", *out);
            for (const std::string& file : args.words()) {
                // stem() drops the folder and the last extension: "a/run.txt" becomes
                // "run-export.csv" in the directory, or "run-export.jsonl" for JSON.
                targets.push_back(
                    (fs::path(dir) / (fs::path(file).stem().string() + "-export" + extension))
                        .string());
            }
        } else {
            targets.push_back(*out);
        }
        // All targets are checked before one is created, so a refusal here leaves no output
        // behind.
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const std::string& t = targets[i];
            // symlink_status does not follow a link, so a link whose target is missing also counts
            // as existing.
            if (fs::exists(fs::symlink_status(t, ec))) {
                throw UsageError("--out: " + t + " exists (an export never replaces a file)");
            }
            // Record files of the same name from different folders would go to one export.
            if (std::find(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(i), t) !=
                targets.begin() + static_cast<std::ptrdiff_t>(i)) {
                // targets[i] belongs to words()[i], as both have the same order. For a/run.txt and
                // b/run.txt, i = 1 finds its target already at index 0 and names b/run.txt.
                throw UsageError("--out: " + args.words()[i] + " and another FILE both go to " + t);
            }
        }
    }

    bool whole = true;
    // No --out was given: all exports share stdout, under one header.
    if (targets.empty()) {
        Output out;
        out.write(ExportHeader(settings.format));
        for (const std::string& file : args.words()) {
            // ExportFile stands on the left of && so that it runs for each file, even after an
            // earlier one failed; `whole` then stays false.
            whole = ExportFile(file, settings, out) && whole;
        }
        return whole ? 0 : 1;
    }
    for (std::size_t i = 0; i < args.words().size(); ++i) {
        // Made anew for each file, so its descriptor is closed before the next file is begun.
        Output out;
        std::string error;
        // Creation can still fail after the checks above, for instance when the file has appeared
        // since. This file is then skipped and the others go on.
        if (!out.create(targets[i], error)) {
            std::fprintf(stderr, "vantrel-cli export: %s\n", error.c_str());
            whole = false;
            continue;
        }
        // Each new file gets its own header. A failure to write it is not checked here: ExportFile
        // finds it through out.ok().
        out.write(ExportHeader(settings.format));
        whole = ExportFile(args.words()[i], settings, out) && whole;
    }
    return whole ? 0 : 1;
}

}  // namespace

// A const object at namespace scope is by default private to its source file; extern lets other
// files refer to it.
extern const Subcommand kExportCommand{
    .name = "export",
    .summary = "turn record files into CSV or JSON lines with named columns",
    .usage = "vantrel-cli export FILE... [--to csv|json] [--out PATH] [--decimal , | .]",
    .options =
        "  --to csv|json   CSV with a header row (default), or one JSON object per line\n"
        "  --out PATH      a new file (one FILE), or a directory for FILE-export.csv each;\n"
        "                  default: stdout. An existing file is never replaced.\n"
        "  --decimal , | . the decimal separator the files were written with (default: told\n"
        "                  from their lines)\n"
        "  Columns: time (ISO 8601, local, milliseconds), mode, status, v1_a_V, v1_b_V, c1,\n"
        "  v2_a_V, v2_b_V, c2, frequency_Hz, state; empty where the line's mode has none.\n",
    .run = RunExport,
};

}  // namespace vantrel::cli
