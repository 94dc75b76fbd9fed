/*
 * Turns decoded record rows into the text of a table, as CSV or JSON lines, and words the reader's
 * problems in English. A RecordExporter formats each row it receives into a buffer it reuses and
 * passes that buffer to its writer, until the first problem other than an out-of-order stamp
 * closes it for good. It does not write the header itself, so a CSV caller puts out the
 * ExportHeader line before feeding rows.
 */
#include "recording/record_export.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vantrel {

namespace {

// One order drives the CSV header, the CSV fields and the JSON keys, so a change here moves names
// and values together.
constexpr RecordColumn kColumns[] = {RecordColumn::V1A,       RecordColumn::V1B,  RecordColumn::C1,
                                     RecordColumn::V2A,       RecordColumn::V2B,  RecordColumn::C2,
                                     RecordColumn::Frequency, RecordColumn::State};

// "v1_a_V", "c1", "frequency_Hz": the reader's column name and its unit.
std::string ColumnName(RecordColumn column) {
    const RecordColumnInfo& info = recordColumnInfo(column);
    std::string name = info.name;
    if (info.unit[0] != '\0') {
        name += '_';
        name += info.unit;
    }
    return name;
}

void AppendTime(std::string& out, const RecordRow& row) {
    // A stamp with a four-digit year takes 23 characters. snprintf returns the length it wanted,
    // not the length it stored, so the append below relies on the buffer being large enough.
    char text[40];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                                row.date.year, row.date.month, row.date.day, row.time.hour,
                                row.time.minute, row.time.second, row.time.millisecond);
    out.append(text, static_cast<std::size_t>(n));
}

// The value as its line wrote it, with '.'; `json` writes what JSON has no number for as null.
void AppendValue(std::string& out, double value, int decimals, bool json) {
    if (std::isnan(value)) {
        out += json ? "null" : "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += json ? "null" : (value < 0 ? "-inf" : "inf");
        return;
    }
    // The largest finite double has 309 digits before the point, so fixed notation still fits with
    // a sign and a few decimals.
    char text[400];
    // A count of 0 or more repeats the line's own precision: 1 with 3 decimals becomes 1.000. A
    // negative count marks a value without a fixed form.
    if (decimals >= 0) {
        const int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
        out.append(text, static_cast<std::size_t>(n));
        return;
    }
    // to_chars adds no terminator, so the length comes from the end pointer it returns.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, ec == std::errc{} ? static_cast<std::size_t>(end - text) : 0);
}

}  // namespace

std::string ExportHeader(ExportFormat format) {
    if (format == ExportFormat::JsonLines) {
        return {};
    }
    std::string header = "time,mode,status";
    for (const RecordColumn c : kColumns) {
        header += ',' + ColumnName(c);
    }
    return header + "\r\n";
}

void AppendExportRow(std::string& out, const RecordRow& row, ExportFormat format) {
    if (format == ExportFormat::Csv) {
        AppendTime(out, row);
        out += ',';
        out += recordLayoutName(row.layout);
        out += ',';
        // A negative status means the line had no status byte; the field stays empty but its
        // commas are still written.
        if (row.status >= 0) {
            out += std::to_string(row.status);
        }
        for (const RecordColumn c : kColumns) {
            // The comma comes before the presence test, so a row lacking a column still has as
            // many fields as the header.
            out += ',';
            if (row.has(c)) {
                AppendValue(out, row.get(c), row.decimalsOf(c), false);
            }
        }
        out += "\r\n";
        return;
    }
    out += R"({"time":")";
    AppendTime(out, row);
    out += R"(","mode":")";
    out += recordLayoutName(row.layout);
    out += R"(","status":)";
    out += row.status >= 0 ? std::to_string(row.status) : "null";
    for (const RecordColumn c : kColumns) {
        out += ",\"" + ColumnName(c) + "\":";
        if (row.has(c)) {
            AppendValue(out, row.get(c), row.decimalsOf(c), true);
        } else {
            out += "null";
        }
    }
    out += "}\n";
}

const char* ExportProblemReason(RecordProblemKind kind) {
    switch (kind) {
        case RecordProblemKind::NotRecordLine:
            return "not a record line";
        case RecordProblemKind::NotText:
            return "not text (a binary file?)";
        case RecordProblemKind::LineTooLong:
            return "a line too long for a record line";
        case RecordProblemKind::BadDate:
            return "a date or time of day that does not exist";
        case RecordProblemKind::BadNumber:
            return "a value that is not a number";
        case RecordProblemKind::MixedSeparators:
            return "the other decimal separator than the lines before (or than --decimal)";
        case RecordProblemKind::OutOfOrder:
            return "earlier than the line before";
        case RecordProblemKind::TornLastLine:
            return "a torn last line (no line end)";
        case RecordProblemKind::EmptyFile:
            return "an empty file";
        case RecordProblemKind::NoRecordLines:
            return "no record line in the file";
        case RecordProblemKind::FileShrank:
            return "the file became shorter while it was read";
        case RecordProblemKind::FileReplaced:
            return "the file was replaced while it was read";
    }
    return "unreadable";
}

std::string ExportProblemText(const RecordProblem& problem) {
    std::string text;
    if (problem.lineNumber > 0) {
        text = "line " + std::to_string(problem.lineNumber) + ": ";
    }
    text += ExportProblemReason(problem.kind);
    if (!problem.detail.empty()) {
        text += ": " + problem.detail;
    }
    return text;
}

RecordExporter::RecordExporter(ExportFormat format, Writer writer)
    : m_format(format), m_writer(std::move(writer)) {}

// The writer gets a view of m_line, which the next row overwrites, so a writer that keeps the text
// has to copy it.
void RecordExporter::row(const RecordRow& row) {
    if (m_stopped) {
        return;
    }
    m_line.clear();
    AppendExportRow(m_line, row, m_format);
    m_writer(m_line);
    ++m_rows;
}

void RecordExporter::problem(const RecordProblem& problem) {
    // RecordReader delivers an out-of-order row before it reports the problem, so that row is
    // already exported and the report can be ignored.
    if (m_stopped || problem.kind == RecordProblemKind::OutOfOrder) {
        return;
    }
    m_stopped = problem;
}

}  // namespace vantrel
