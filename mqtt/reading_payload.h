// The texts published for a reading: its topic and its JSON payload.
//
//   topic    <prefix>/<serial>/logger   or   <prefix>/<serial>/meter
//   payload  {"seq":17,"time":"2026-12-25T21:03:07.045+01:00","kind":"logger",
//             "serial":"A1B2","mode":"10bit","status":24,
//             "values":{"v1":1.206,"k1":1.000,"v2":0.000,"k2":1.000},
//             "units":{"v1":"V","v2":"V"}}
//
// seq counts the readings of one run of the program from 1 (a reading dropped from a full queue
// leaves its number out; a QoS 1 duplicate repeats one); time is the record line's time stamp
// as ISO 8601 local time with milliseconds and the UTC offset of that moment; each value is
// written as the record line writes it, with '.' as the decimal separator (not-a-number and
// infinities, which the line writes as NAN and INF, as null); "status" only for the logger;
// "mode" is missing for an answer without samples, whose values are empty. The meter's values
// are "frequency" (whole hertz) and "state" (0 or 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "controls/services.h"
#include "recording/reading_observer.h"

namespace vantrel::mqtt {

// The UTC offset in minutes of the local time `at` in the process's time zone (east positive).
int LocalUtcOffsetMinutes(const LocalDateTime& at);

// 2026-12-25T21:03:07.045+01:00 (the offset written as Z never: +00:00).
std::string IsoLocalTime(const LocalDateTime& at, int offsetMinutes);

// `text` usable as one topic level: '/', '+', '#' and control characters become '_'; empty
// stays empty.
std::string TopicLevel(std::string_view text);

// "logger" or "meter".
std::string_view SourceName(ReadingSource source);

std::string ReadingTopic(std::string_view prefix, std::string_view serialLevel,
                         ReadingSource source);

std::string ReadingPayload(const Reading& reading, std::string_view serial, std::uint64_t sequence,
                           int offsetMinutes);

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);

}  // namespace vantrel::mqtt
