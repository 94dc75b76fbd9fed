#include "numbers/format_fixed.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace vantrel {

namespace {

// A double has at most 1074 binary, hence 1074 decimal, fraction digits, and at most 309
// integer digits: its exact expansion fits here.
constexpr int kMaxFractionDigits = 1074;
constexpr int kBufferSize = 309 + 1 + kMaxFractionDigits + 8;

// The number of decimal fraction digits that writes the finite, non-negative x exactly: a
// double is M * 2^(e - 53) with a 53-bit M, so it has at most 53 - e fraction digits.
int exactFractionDigits(double x) {
    if (x == 0.0) {
        return 0;
    }
    int e = 0;
    std::frexp(x, &e);
    return std::clamp(53 - e, 0, kMaxFractionDigits);
}

}  // namespace

std::string FormatFixed(double x, int P, int D, char separator) {
    if (std::isnan(x)) {
        return "NAN";
    }
    if (std::isinf(x)) {
        return x < 0 ? "-INF" : "INF";
    }
    P = std::max(P, 1);
    D = std::max(D, 0);
    const bool negative = std::signbit(x);
    const double magnitude = std::fabs(x);

    // The exact decimal expansion of |x|: integer digits, '.', fraction digits. Only what
    // to_chars writes is read, so the buffer is left uninitialised (it runs on every tick).
    std::array<char, kBufferSize> buffer;
    const std::to_chars_result written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                      std::chars_format::fixed, exactFractionDigits(magnitude));
    if (written.ec != std::errc{}) {
        return "NAN";  // cannot happen with the buffer sized for every double
    }
    // Digits without the point, with one leading 0 so that a carry out of the first digit has a
    // place to go. pointAt = the number of digits before the decimal point.
    std::string digits = "0";
    digits.reserve(static_cast<std::size_t>(written.ptr - buffer.data()) + 1);
    int pointAt = -1;
    for (const char* p = buffer.data(); p != written.ptr; ++p) {
        if (*p == '.') {
            pointAt = static_cast<int>(digits.size());
        } else {
            digits.push_back(*p);
        }
    }
    if (pointAt < 0) {
        pointAt = static_cast<int>(digits.size());  // no fraction digits were written
    }

    // Index of the last digit kept: the D-th decimal, or the P-th significant digit if that one
    // lies further left.
    int last = pointAt - 1 + D;
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero != std::string::npos) {
        last = std::min(last, static_cast<int>(firstNonZero) + P - 1);
    }
    // Round once: the first digit dropped decides, 5 and above away from zero.
    const int total = static_cast<int>(digits.size());
    digits.resize(static_cast<std::size_t>(std::max(total, last + 1)), '0');
    const auto kept = static_cast<std::size_t>(last) + 1;
    const bool roundUp = last + 1 < total && digits[kept] >= '5';
    digits.resize(kept);
    if (roundUp) {
        int i = last;
        while (digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        ++digits[static_cast<std::size_t>(i)];  // the leading 0 stops the carry
    }
    // Digits right of the last one kept are zeros up to the D-th decimal.
    digits.resize(static_cast<std::size_t>(pointAt) + static_cast<std::size_t>(D), '0');

    const std::size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
    const bool zero = lead == digits.size();
    std::string text;
    if (negative && !zero) {
        text.push_back('-');
    }
    const int integerDigits = pointAt - static_cast<int>(std::min<std::size_t>(lead, pointAt));
    if (integerDigits > P) {
        // Scientific: the rounded significant digits, trailing zeros dropped, then E and the
        // power of ten.
        std::string mantissa = digits.substr(lead, static_cast<std::size_t>(P));
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        text.push_back(mantissa[0]);
        if (mantissa.size() > 1) {
            text.push_back(separator);
            text.append(mantissa, 1);
        }
        text.push_back('E');
        text.append(std::to_string(integerDigits - 1));
        return text;
    }
    if (integerDigits == 0) {
        text.push_back('0');
    } else {
        text.append(digits, static_cast<std::size_t>(pointAt - integerDigits),
                    static_cast<std::size_t>(integerDigits));
    }
    if (D > 0) {
        text.push_back(separator);
        text.append(digits, static_cast<std::size_t>(pointAt), static_cast<std::size_t>(D));
    }
    return text;
}

}  // namespace vantrel
