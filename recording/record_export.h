// A record file turned into a self-describing table: every layout of the record lines under the
// same named columns, so that a spreadsheet, pandas or gnuplot reads it with its defaults.
//
// CSV (RFC 4180: ',' between fields, CR LF line ends, no field needs quoting):
//   time,mode,status,v1_a_V,v1_b_V,c1,v2_a_V,v2_b_V,c2,frequency_Hz,state
//   2013-03-05T09:07:03.045,10bit,24,3.766,,1.000,1.002,,1.000,,
//   2013-03-05T09:07:03.095,meter,,,,,,,,1000,1
// JSON lines (LF line ends), the same fields with null where CSV leaves a field empty:
//   {"time":"2013-03-05T09:07:03.045","mode":"10bit","status":24,"v1_a_V":3.766,...}
//
// time is the line's local date and time in ISO 8601 with milliseconds (the record files carry
// no zone, nor does the export); mode names the layout (record_row.h: recordLayoutName); status
// is the logger's status byte. Every value is written with '.' before its decimals and exactly
// the decimals its line had, so it reads back digit for digit; a value the line wrote in
// scientific form is written in the shortest form that reads back the same, NAN and the
// infinities as NaN, inf, -inf in CSV and null in JSON.
//
// RecordExporter receives the rows of a reader (record_reader.h) and hands each output line to
// its writer. It stops at the first problem of its input: the lines before it are exported, the
// problem (with its line number) is kept, and nothing after it is exported. A stamp earlier than
// the line before is no problem here (the row is exported; a clock set back writes such lines).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "recording/record_reader.h"

namespace vantrel {

enum class ExportFormat { Csv, JsonLines };

// The header line (CSV; empty for JSON lines), with its line end.
std::string ExportHeader(ExportFormat format);
// Appends one row's output line, with its line end.
void AppendExportRow(std::string& out, const RecordRow& row, ExportFormat format);

// An English one-line reason for a problem kind ("not a record line").
const char* ExportProblemReason(RecordProblemKind kind);
// "line 12: not a record line: 31;x", or the reason alone for a problem of the whole file.
std::string ExportProblemText(const RecordProblem& problem);

class RecordExporter : public RecordSink {
  public:
    using Writer = std::function<void(std::string_view text)>;

    RecordExporter(ExportFormat format, Writer writer);

    void row(const RecordRow& row) override;
    void problem(const RecordProblem& problem) override;

    std::uint64_t rowsExported() const { return m_rows; }
    // The problem that ended the export, if any.
    const std::optional<RecordProblem>& stoppedAt() const { return m_stopped; }

  private:
    ExportFormat m_format;
    Writer m_writer;
    std::string m_line;
    std::uint64_t m_rows = 0;
    std::optional<RecordProblem> m_stopped;
};

}  // namespace vantrel
