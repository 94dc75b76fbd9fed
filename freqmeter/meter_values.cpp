/*
 * From a raw count this computes one calibrated product, then derives from it both a saturated
 * whole-hertz value and an untruncated float, so the two can differ by the dropped fraction.
 */
#include "freqmeter/meter_values.h"

#include <cmath>
#include <limits>

namespace vantrel {

double CalibratedProduct(std::int32_t raw, float coefficient) {
    return static_cast<double>(raw) * static_cast<double>(coefficient);
}

std::int32_t MeasuredHertz(double product) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // NaN fails both comparisons below and would reach the integer cast, where its result is
    // undefined.
    if (std::isnan(product)) {
        return 0;
    }
    const double whole = std::trunc(product);
    if (whole <= lowest) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (whole >= highest) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(whole);
}

float ResultFrequency(double product, std::optional<std::int32_t> intermediate) {
    const double r = intermediate ? product - static_cast<double>(*intermediate) : product;
    return static_cast<float>(r);
}

}  // namespace vantrel
