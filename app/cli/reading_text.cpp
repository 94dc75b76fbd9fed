/*
 * Builds the line printed for one logger or meter reading, as plain text or a JSON object. The
 * line functions join the time, mode and label texts; for JSON they also draw numbers out of the
 * logger's labels and escape the texts. Nothing is kept between calls, and the caller adds the
 * line end.
 */
#include "app/cli/reading_text.h"

#include <cstdio>

namespace vantrel::cli {

std::string_view ModeName(LoggerMode mode) {
    switch (mode) {
        case LoggerMode::EightBit:
            return "8bit";
        case LoggerMode::EightBitPeak:
            return "8bit-peak";
        case LoggerMode::TenBit:
            return "10bit";
        case LoggerMode::TenBitPeakInput1:
            return "10bit-peak-input1";
        case LoggerMode::TenBitPeakInput2:
            return "10bit-peak-input2";
    }
    // Reached only by a value outside the listed modes; without a default label, compilers can
    // warn when a new mode is not handled.
    return "unknown";
}

std::string IsoLocalTime(const LocalDateTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.date.year,
                  t.date.month, t.date.day, t.time.hour, t.time.minute, t.time.second,
                  t.time.millisecond);
    return text;
}

// In "V1 = 3,766 В" the match is at 3, so reading starts at 5, turns the comma into a point and
// stops at the space: "3.766". "V1 = NA" stops at once and gives nothing.
std::optional<std::string> ReadoutNumber(std::string_view text) {
    const std::size_t equals = text.find("= ");
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    std::string number;
    for (std::size_t i = equals + 2; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' || c == '.') {
            number += '.';
        } else if ((c >= '0' && c <= '9') || c == '-') {
            number += c;
        } else {
            break;
        }
    }
    // JSON allows neither a lone minus nor a number starting with a point.
    if (number.empty() || number == "-" || number.front() == '.') {
        return std::nullopt;
    }
    return number;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, the bytes of a Cyrillic letter are negative and would pass for
        // control characters; unsigned, they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string LoggerReadingLine(const LoggerReading& r, bool json) {
    if (!json) {
        return IsoLocalTime(r.time) + " logger " + std::string(ModeName(r.mode)) + " " + r.v1Text +
               " " + r.v2Text;
    }
    const auto number = [](const std::string& text) {
        // The word null goes in unquoted, as a JSON null.
        return ReadoutNumber(text).value_or("null");
    };
    return R"({"time":")" + IsoLocalTime(r.time) + R"(","instrument":"logger","mode":")" +
           std::string(ModeName(r.mode)) + R"(","v1":)" + number(r.v1Text) + R"(,"v2":)" +
           number(r.v2Text) + R"(,"v1_text":)" + JsonString(r.v1Text) + R"(,"v2_text":)" +
           JsonString(r.v2Text) + "}";
}

std::string MeterReadingLine(const MeterReading& r, bool json) {
    if (!json) {
        return IsoLocalTime(r.time) + " meter " + std::to_string(r.hertz) + " Hz state " +
               (r.state ? "1" : "0") + " result " + r.resultText;
    }
    return R"({"time":")" + IsoLocalTime(r.time) + R"(","instrument":"meter","frequency_Hz":)" +
           std::to_string(r.hertz) + R"(,"state":)" + (r.state ? "1" : "0") + R"(,"result_text":)" +
           JsonString(r.resultText) + "}";
}

}  // namespace vantrel::cli
