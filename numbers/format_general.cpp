#include "numbers/format_general.h"

#include <cmath>
#include <string_view>

#include "numbers/round_decimal.h"

namespace vantrel {

namespace {

// Drops the trailing zeros of the significant digits (the first digit is never zero).
std::string_view significantDigits(const std::string& digits) {
    std::string_view d(digits);
    while (d.size() > 1 && d.back() == '0') {
        d.remove_suffix(1);
    }
    return d;
}

}  // namespace

std::string FormatGeneral(double x, int significant, int exponentDigits, char separator) {
    if (std::isnan(x)) {
        return "NAN";
    }
    if (std::isinf(x)) {
        return x < 0 ? "-INF" : "INF";
    }
    if (x == 0.0) {
        return "0";
    }
    const RoundedDecimal r = RoundSignificant(x, significant);
    const std::string_view d = significantDigits(r.digits);
    const int e = r.exponent;  // value = 0.d1d2.. x 10^e
    const auto digitCount = static_cast<int>(d.size());

    std::string out;
    if (r.negative) {
        out.push_back('-');
    }
    if (e >= -3 && e <= significant) {
        if (e <= 0) {
            out.push_back('0');
        } else {
            for (int i = 0; i < e; ++i) {
                out.push_back(i < digitCount ? d[static_cast<std::size_t>(i)] : '0');
            }
        }
        const int used = e > 0 ? e : 0;
        if (digitCount > used) {
            out.push_back(separator);
            out.append(static_cast<std::size_t>(e < 0 ? -e : 0), '0');
            out.append(d.substr(static_cast<std::size_t>(used)));
        }
        return out;
    }
    out.push_back(d.front());
    if (digitCount > 1) {
        out.push_back(separator);
        out.append(d.substr(1));
    }
    out.push_back('E');
    const int power = e - 1;
    if (power < 0) {
        out.push_back('-');
    }
    std::string magnitude = std::to_string(power < 0 ? -power : power);
    if (static_cast<int>(magnitude.size()) < exponentDigits) {
        out.append(static_cast<std::size_t>(exponentDigits) - magnitude.size(), '0');
    }
    out.append(magnitude);
    return out;
}

}  // namespace vantrel
