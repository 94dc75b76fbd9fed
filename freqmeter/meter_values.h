// The values a measuring tick derives from the meter's raw count: the calibrated product, the
// measured frequency F in whole hertz and the result frequency R.
#pragma once

#include <cstdint>
#include <optional>

namespace vantrel {

// raw x coefficient in double precision (exact enough: 31 bits times 24 bits of mantissa).
double CalibratedProduct(std::int32_t raw, float coefficient);

// F: the product truncated toward zero to whole hertz. A product beyond the signed 32-bit
// range (a coefficient above 1 on a count near the top) saturates at the range's end; a
// product that is not a number gives 0.
std::int32_t MeasuredHertz(double product);

// R: the untruncated product less the intermediate frequency when there is one, as a float.
float ResultFrequency(double product, std::optional<std::int32_t> intermediate);

}  // namespace vantrel
