#include "numbers/format_scientific.h"

#include <cmath>

#include "numbers/round_decimal.h"

namespace vantrel {

std::string FormatScientific(double x, int significant, char separator) {
    if (std::isnan(x)) {
        return "NAN";
    }
    if (std::isinf(x)) {
        return x < 0 ? "-INF" : "INF";
    }
    RoundedDecimal r;
    if (x == 0.0) {
        r.digits.assign(static_cast<std::size_t>(significant < 1 ? 1 : significant), '0');
        r.exponent = 1;
    } else {
        r = RoundSignificant(x, significant);
    }
    std::string out;
    if (r.negative && x != 0.0) {
        out.push_back('-');
    }
    out.push_back(r.digits.front());
    if (r.digits.size() > 1) {
        out.push_back(separator);
        out.append(r.digits, 1);
    }
    const int power = r.exponent - 1;
    out.push_back('E');
    out.push_back(power < 0 ? '-' : '+');
    out.append(std::to_string(power < 0 ? -power : power));
    return out;
}

}  // namespace vantrel
