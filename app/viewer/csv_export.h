// The lines of a time range of record files as one self-describing CSV file, in the form of
// the command line's export: a header row of named columns with their units, then one row per
// line (the files one after the other), `,` between fields, `.` as the decimal separator, CR LF
// line ends, the same columns on every row (empty where the line's mode has no such value):
//
//   time,mode,status,v1_a_V,v1_b_V,c1,v2_a_V,v2_b_V,c2,frequency_Hz,state
//   2013-03-05T09:07:03.045,10bit,24,3.766,,1.000,7.374,,0.980,,
//
// The time is the line's own local stamp in ISO 8601 with milliseconds; each value keeps the
// digits its line had; NAN and the infinities are written NaN, inf and -inf.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::viewer {

struct ExportPart {
    std::string path;         // the record file
    std::uint64_t begin = 0;  // file offsets of the lines to look at
    std::uint64_t end = 0;
    char separator = 0;  // the file's decimal separator, 0 if not known
};

// Writes the lines of `parts` whose stamps lie in [from, to) to `out` (created or replaced; the
// export is written beside it and put in its place once whole, so a failed export leaves what
// was there). False with `error` set when a file could not be read, the output not written, or
// `out` is one of the files read.
bool ExportCsv(const std::vector<ExportPart>& parts, std::int64_t from, std::int64_t to,
               const std::string& out, std::string& error);

}  // namespace vantrel::viewer
