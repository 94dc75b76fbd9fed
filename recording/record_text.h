// The texts of the record files that do not depend on an instrument: the file name made from the
// start time, and the time stamp that begins every record line.
//
//   file name   <prefix>DDMMYYYYHHMMSS.csv, or <prefix>DDMMYYYYHHMMSS-<n>.csv for n >= 2 when
//               the plain name is taken (v15092012172546.csv, v15092012172546-2.csv)
//   time stamp  DDMMYYYY;HHMMSSmmm;   (05032013;090703045; for 9:07:03.045 on 5 March 2013)
//
// Day, month, hour, minute and second take two digits, the millisecond three, all with leading
// zeros; the year is written without leading zeros (four digits for the years in use).
#pragma once

#include <string>

#include "controls/services.h"

namespace vantrel {

// The record file name for a session started at `date` and `time`; `suffix` 1 gives the plain
// name, 2 and above the numbered variants. The milliseconds are not used.
std::string RecordFileName(char prefix, const LocalDate& date, const LocalTime& time,
                           int suffix = 1);

// Appends the 19-character time stamp (for a four-digit year), ending with ';', to `out`.
void AppendTimeStamp(std::string& out, const LocalDate& date, const LocalTime& time);

// Appends the decimal text of `value` ("-" only when negative, no leading zeros) to `out`.
void AppendDecimal(std::string& out, long long value);

}  // namespace vantrel
