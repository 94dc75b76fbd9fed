#include "numbers/parse_float.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace vantrel {

namespace {

constexpr double kLargestMagnitude = 3.4e38;
// Orders and exponents are counted up to here: far beyond any double, and safe from overflow.
constexpr long kSaturated = 100000;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<float> ParseFloat(std::string_view text, char separator) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }

    // Check the grammar and copy the number with '.' as its point: from_chars reads that form
    // whatever the process locale says.
    std::string plain;
    plain.reserve(end - begin);
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') {
            plain.push_back('-');  // from_chars takes no '+'
        }
        ++i;
    }
    // order: the power of ten just above the leading non-zero digit, before the exponent.
    std::size_t mantissaDigits = 0;
    bool anyNonZero = false;
    long order = 0;
    for (; i < end && isDigit(text[i]); ++i, ++mantissaDigits) {
        if (anyNonZero || text[i] != '0') {
            anyNonZero = true;
            order = std::min(order + 1, kSaturated);
        }
        plain.push_back(text[i]);
    }
    if (i < end && text[i] == separator) {
        plain.push_back('.');
        for (++i; i < end && isDigit(text[i]); ++i, ++mantissaDigits) {
            if (!anyNonZero && text[i] == '0') {
                order = std::max(order - 1, -kSaturated);
            }
            anyNonZero = anyNonZero || text[i] != '0';
            plain.push_back(text[i]);
        }
    }
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        plain.push_back('e');
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            plain.push_back(text[i]);
            ++i;
        }
        std::size_t exponentDigits = 0;
        long exponent = 0;
        for (; i < end && isDigit(text[i]); ++i, ++exponentDigits) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), kSaturated);
            plain.push_back(text[i]);
        }
        if (exponentDigits == 0) {
            return std::nullopt;
        }
        order += negativeExponent ? -exponent : exponent;
    }
    if (i != end) {
        return std::nullopt;
    }

    const bool negative = plain.front() == '-';
    double value = 0.0;
    const std::from_chars_result r =
        std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (r.ptr != plain.data() + plain.size()) {
        return std::nullopt;
    }
    if (r.ec == std::errc::result_out_of_range) {
        // Out of a double's range: too large does not parse, too small is zero.
        if (!anyNonZero || order <= 0) {
            return negative ? -0.0f : 0.0f;
        }
        return std::nullopt;
    }
    if (r.ec != std::errc{} || !std::isfinite(value) || std::fabs(value) > kLargestMagnitude) {
        return std::nullopt;
    }
    // The float nearest to the text itself, not to its double (which could round twice).
    float single = 0.0f;
    const std::from_chars_result rf =
        std::from_chars(plain.data(), plain.data() + plain.size(), single);
    if (rf.ec == std::errc::result_out_of_range) {
        return negative ? -0.0f : 0.0f;  // below the smallest float
    }
    if (rf.ec != std::errc{}) {
        return std::nullopt;
    }
    return single;
}

}  // namespace vantrel
