#include "numbers/round_decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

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

// GCC and Clang both have 128-bit integers; __extension__ keeps -Wpedantic quiet about them.
__extension__ using Wide = unsigned __int128;

// 10^0 .. 10^38, every power of ten below 2^128.
constexpr std::array<Wide, 39> kPowersOfTen = [] {
    std::array<Wide, 39> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) {
        p[i] = p[i - 1] * 10;
    }
    return p;
}();

constexpr int kMostIntegerDigits = 17;  // n + 1 digits then fit 64 bits

int bitWidth(Wide v) {
    const auto high = static_cast<std::uint64_t>(v >> 64);
    return static_cast<int>(high != 0 ? 64 + std::bit_width(high)
                                      : std::bit_width(static_cast<std::uint64_t>(v)));
}

// floor(m x 2^e x 10^q), or nothing when a product or quotient would not fit 128 bits.
std::optional<Wide> scaled(std::uint64_t m, int e, int q) {
    if (q >= 0) {
        // m < 2^53 and 10^22 < 2^74: the product fits.
        if (q > 22) {
            return std::nullopt;
        }
        const Wide n = Wide{m} * kPowersOfTen[static_cast<std::size_t>(q)];
        if (e >= 0) {
            if (bitWidth(n) + e > 127) {
                return std::nullopt;
            }
            return n << e;
        }
        return -e >= 128 ? Wide{0} : n >> -e;
    }
    if (-q >= static_cast<int>(kPowersOfTen.size())) {
        return std::nullopt;
    }
    const Wide p = kPowersOfTen[static_cast<std::size_t>(-q)];
    if (e >= 0) {
        if (static_cast<int>(std::bit_width(m)) + e > 127) {
            return std::nullopt;
        }
        return (Wide{m} << e) / p;
    }
    if (bitWidth(p) - e > 127) {
        return std::nullopt;
    }
    const Wide d = p << -e;
    // A 64-bit division where the divisor allows it: a 128-bit one costs several times more.
    if (d >> 64 == 0) {
        return Wide{m / static_cast<std::uint64_t>(d)};
    }
    return Wide{m} / d;
}

// The rounding from the first n + 1 digits of the exact expansion, found as the integer
// floor(|x| / 10^(k - n)) for the decimal exponent k of the leading digit. Nothing when the
// integers would not hold them.
std::optional<RoundedDecimal> roundByIntegers(double magnitude, int n) {
    if (n > kMostIntegerDigits) {
        return std::nullopt;
    }
    int binaryExponent = 0;
    const double fraction = std::frexp(magnitude, &binaryExponent);  // in [0.5, 1)
    // Exact: the fraction has at most 53 significant bits.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int e = binaryExponent - 53;
    // |x| lies in [2^(b - 1), 2^b): its leading digit's place k is floor((b - 1) log10 2) or
    // the one above (646456993 / 2^31 is log10 2 to 10 digits; where it misses, the check of
    // the digits below falls back to the expansion).
    int k = static_cast<int>((static_cast<std::int64_t>(binaryExponent - 1) * 646456993) >> 31);
    const std::optional<Wide> t = scaled(mantissa, e, n - k);
    const auto low = static_cast<std::uint64_t>(kPowersOfTen[static_cast<std::size_t>(n)]);
    const std::uint64_t high = low * 10;
    // At most n + 2 digits: below 10^19, within 64 bits.
    if (!t || *t < low || *t >= Wide{high} * 10) {
        return std::nullopt;
    }
    auto first = static_cast<std::uint64_t>(*t);
    if (first >= high) {
        // The place above: floor(floor(y) / 10) is floor(y / 10).
        first /= 10;
        ++k;
    }
    std::uint64_t kept = first / 10;
    RoundedDecimal r;
    r.exponent = k + 1;
    if (first % 10 >= 5) {
        ++kept;
        if (kept == low) {
            // 9.99.. carried over into a new leading digit.
            kept = low / 10;
            ++r.exponent;
        }
    }
    std::array<char, kMostIntegerDigits + 1> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), kept);
    r.digits.assign(buf.data(), res.ptr);
    return r;
}

}  // namespace

RoundedDecimal RoundSignificant(double x, int n) {
    n = std::max(n, 1);
    std::optional<RoundedDecimal> r = roundByIntegers(std::fabs(x), n);
    if (!r) {
        return RoundSignificantByExpansion(x, n);
    }
    r->negative = std::signbit(x);
    return *std::move(r);
}

RoundedDecimal RoundSignificantByExpansion(double x, int n) {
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
