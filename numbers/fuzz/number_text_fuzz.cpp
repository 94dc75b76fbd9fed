// Fuzzes the number texts: FormatFixed with any double, precision and decimals, ParseFloat with
// any text, the two together, and the significant-digit rounding's two ways.
//
// Input: byte 0 flags (bit 0: point instead of comma), byte 1 P (0..31), byte 2 D (0..31),
// bytes 3..10 the double's bits, the rest the text to parse.
// Checked: a fixed text has exactly D digits after the separator and parses back when it fits a
// float; a parsed value is finite and within 3.4e38; a finite non-zero double rounded to P + 1
// digits gives the same digits and exponent by integers as by its whole expansion.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/format_fixed.h"
#include "numbers/parse_float.h"
#include "numbers/round_decimal.h"

namespace {

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 11) {
        return 0;
    }
    const char separator = (data[0] & 1) ? '.' : ',';
    const int P = data[1] % 32;
    const int D = data[2] % 32;
    std::uint64_t bits = 0;
    std::memcpy(&bits, data + 3, sizeof bits);
    const double x = std::bit_cast<double>(bits);

    const std::string fixed = vantrel::FormatFixed(x, P, D, separator);
    check(!fixed.empty() && fixed.size() < 400);
    const bool scientific = fixed.find('E') != std::string::npos;
    if (std::isfinite(x) && !scientific) {
        const std::size_t point = fixed.find(separator);
        check(D == 0 ? point == std::string::npos : fixed.size() - point - 1 == std::size_t(D));
        if (std::fabs(x) < 3.3e38) {
            check(vantrel::ParseFloat(fixed, separator).has_value());
        }
    }

    if (std::isfinite(x) && x != 0.0) {
        const vantrel::RoundedDecimal fast = vantrel::RoundSignificant(x, P + 1);
        const vantrel::RoundedDecimal whole = vantrel::RoundSignificantByExpansion(x, P + 1);
        check(fast.digits == whole.digits && fast.exponent == whole.exponent &&
              fast.negative == whole.negative);
    }

    const std::string_view text(reinterpret_cast<const char*>(data + 11), size - 11);
    const std::optional<float> parsed = vantrel::ParseFloat(text, separator);
    if (parsed) {
        check(std::isfinite(*parsed) && std::fabs(*parsed) <= 3.4e38f);
    }
    return 0;
}
