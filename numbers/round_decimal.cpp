#include "numbers/round_decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vantrel {

namespace {

// Enough significant digits to write |x| exactly: from its leading decimal digit down to the
// weight of the last bit of its 53-bit mantissa.
int exactDigits(double magnitude) {
    int binaryExponent = 0;
    std::frexp(magnitude, &binaryExponent);  // magnitude = f x 2^binaryExponent, f in [0.5, 1)
    const int leading = static_cast<int>(std::floor(std::log10(magnitude)));
    const int lastPlace = std::min(0, binaryExponent - 53);  // 10's place of the last bit
    return std::clamp(leading - lastPlace + 2, 1, 800);
}

}  // namespace

RoundedDecimal RoundSignificant(double x, int n) {
    n = std::max(n, 1);
    RoundedDecimal r;
    r.negative = std::signbit(x);
    const double magnitude = std::fabs(x);

    // "d.ddd...e+XX" with every digit of the exact expansion (the tail is zeros, never rounded).
    std::array<char, 832> buf{};
    const int precision = exactDigits(magnitude) - 1;
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                                   std::chars_format::scientific, precision);
    const std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    const std::size_t e = text.find('e');
    std::string all;
    all.reserve(e);
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') {
            all.push_back(text[i]);
        }
    }
    int decimalExponent = 0;
    std::string_view exp = text.substr(e + 1);
    if (exp.starts_with('+')) {
        exp.remove_prefix(1);
    }
    std::from_chars(exp.data(), exp.data() + exp.size(), decimalExponent);
    r.exponent = decimalExponent + 1;

    const auto count = static_cast<std::size_t>(n);
    const bool roundUp = all.size() > count && all[count] >= '5';
    all.resize(count, '0');
    if (roundUp) {
        std::size_t i = count;
        while (i > 0 && all[i - 1] == '9') {
            all[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            // 9.99.. carried over into a new leading digit.
            all.insert(all.begin(), '1');
            all.pop_back();
            ++r.exponent;
        } else {
            ++all[i - 1];
        }
    }
    r.digits = std::move(all);
    return r;
}

}  // namespace vantrel
