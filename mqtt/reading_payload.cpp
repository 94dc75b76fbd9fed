/*
 * Turns a reading into the topic and the JSON text that go to the broker. ReadingTopic joins
 * prefix, serial level and source name; ReadingPayload writes the JSON by hand, with JsonString
 * quoting the free texts and IsoLocalTime the time. The UTC offset is passed in as a number, so a
 * caller can work it out with LocalUtcOffsetMinutes and use it for several readings.
 */
#include "mqtt/reading_payload.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "numbers/format_fixed.h"

namespace vantrel::mqtt {

// Finds the offset by reading the same wall-clock fields twice, as local time and as UTC. In a
// zone two hours ahead, 12:00 local is 10:00 UTC; read as UTC it is 7200 s later, which gives 120.
int LocalUtcOffsetMinutes(const LocalDateTime& at) {
    std::tm local{};
    local.tm_year = at.date.year - 1900;
    local.tm_mon = at.date.month - 1;
    local.tm_mday = at.date.day;
    local.tm_hour = at.time.hour;
    local.tm_min = at.time.minute;
    local.tm_sec = at.time.second;
    local.tm_isdst = -1;  // the zone's rule for that moment decides
    // Copied before mktime, which may normalise the fields and sets tm_isdst.
    std::tm asUtc = local;
    const std::time_t moment = std::mktime(&local);
    if (moment == static_cast<std::time_t>(-1)) {
        return 0;
    }
    // The same wall-clock fields read as UTC, less the moment they name locally.
    asUtc.tm_isdst = 0;
    const std::time_t wall = timegm(&asUtc);
    return static_cast<int>((wall - moment) / 60);
}

std::string IsoLocalTime(const LocalDateTime& at, int offsetMinutes) {
    char text[48];
    const char sign = offsetMinutes < 0 ? '-' : '+';
    // The sign is printed apart from the digits: -90 gives "-01:30", and -30 gives "-00:30", where
    // a plain division to 0 would lose the sign.
    const int off = std::abs(offsetMinutes);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", at.date.year,
                  at.date.month, at.date.day, at.time.hour, at.time.minute, at.time.second,
                  at.time.millisecond, sign, off / 60, off % 60);
    return text;
}

// Replaces each character that would split the level, act as a wildcard or be a control character,
// so "A/1+2" becomes "A_1_2". Other bytes, UTF-8 included, stay.
std::string TopicLevel(std::string_view text) {
    std::string level(text);
    for (char& c : level) {
        if (c == '/' || c == '+' || c == '#' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '_';
        }
    }
    return level;
}

std::string_view SourceName(ReadingSource source) {
    return source == ReadingSource::Logger ? "logger" : "meter";
}

// Joins the parts unchecked: `serialLevel` must already have been through TopicLevel, or a '/' in
// it would add a level.
std::string ReadingTopic(std::string_view prefix, std::string_view serialLevel,
                         ReadingSource source) {
    std::string topic(prefix);
    topic += '/';
    topic += serialLevel;
    topic += '/';
    topic += SourceName(source);
    return topic;
}

// Returns the text with its surrounding quotes. Bytes from 0x80 up are copied as they are, so the
// result is valid JSON only for UTF-8 input.
std::string JsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string ReadingPayload(const Reading& reading, std::string_view serial, std::uint64_t sequence,
                           int offsetMinutes) {
    std::string out;
    out.reserve(256);
    out += "{\"seq\":";
    out += std::to_string(sequence);
    out += R"(,"time":")";
    out += IsoLocalTime(reading.at, offsetMinutes);
    out += R"(","kind":")";
    out += SourceName(reading.source);
    out += R"(","serial":)";
    out += JsonString(serial);
    // An empty mode and a negative status count as absent, and their keys are left out.
    if (!reading.mode.empty()) {
        out += ",\"mode\":";
        out += JsonString(reading.mode);
    }
    if (reading.status >= 0) {
        out += ",\"status\":";
        out += std::to_string(reading.status);
    }
    out += ",\"values\":{";
    for (std::size_t i = 0; i < reading.count; ++i) {
        const ReadingValue& v = reading.values[i];
        if (i > 0) {
            out += ',';
        }
        out += JsonString(v.name);
        out += ':';
        // JSON has no notation for NaN or infinity.
        if (!std::isfinite(v.value)) {
            out += "null";
        } else if (v.decimals == 0 && v.precision == 0) {
            out += std::to_string(static_cast<long long>(v.value));
        } else {
            // The '.' is fixed because JSON accepts no other decimal mark.
            out += FormatFixed(v.value, v.precision, v.decimals, '.');
        }
    }
    out += "},\"units\":{";
    // The index cannot decide the comma here, since values without a unit are skipped: if only the
    // second has one, i > 0 would put a comma right after the '{'. With no units at all the object
    // stays empty.
    bool first = true;
    for (std::size_t i = 0; i < reading.count; ++i) {
        const ReadingValue& v = reading.values[i];
        if (v.unit.empty()) {
            continue;
        }
        if (!first) {
            out += ',';
        }
        first = false;
        out += JsonString(v.name);
        out += ':';
        out += JsonString(v.unit);
    }
    out += "}}";
    return out;
}

}  // namespace vantrel::mqtt
