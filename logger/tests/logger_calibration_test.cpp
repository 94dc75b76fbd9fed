/*
 * Checks the calibration arithmetic on plain values, with no window or device. CalibrationQuotient
 * divides the reference by the averaged reading or returns nothing when a limit is broken. An
 * accepted quotient becomes four bytes through BytesOfCoefficient, and CoefficientInUse turns
 * bytes read back into a factor, with 1.0 standing in for unusable ones. The functions share no
 * state, so the cases can run in any order.
 */
#include "logger/logger_calibration.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>

namespace vantrel {
namespace {

TEST(CalibrationQuotient, AcceptsReadingsAndQuotientsWithinTheLimits) {
    struct Case {
        float reference, average;
        std::optional<float> k;
    };
    // Both voltages must reach 1.5 V and the quotient must lie in 0.75 to 1.25: 5.0 / 3.99 =
    // 1.2531 and 3.0 / 4.01 = 0.7481 just miss. The NaN row matters because a comparison with NaN
    // is false, so a test such as "below 1.5" alone would let it pass.
    const Case cases[] = {
        {5.0f, 4.8f, std::bit_cast<float>(std::uint32_t{0x3F855555})},
        {5.0f, 4.0f, 1.25f},  // the upper end is included
        {3.0f, 4.0f, 0.75f},  // the lower end too
        {5.0f, 3.99f, std::nullopt},
        {3.0f, 4.01f, std::nullopt},
        {5.0f, 1.49f, std::nullopt},  // reading below 1.5 V
        {1.4f, 1.4f, std::nullopt},   // reference below 1.5 V
        {1.5f, 1.5f, 1.0f},           // 1.5 V itself is enough
        {5.0f, 0.0f, std::nullopt},
        {5.0f, -5.0f, std::nullopt},
        {5.0f, std::bit_cast<float>(std::uint32_t{0x7FC00000}), std::nullopt},  // not a number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalibrationQuotient(c.reference, c.average), c.k)
            << c.reference << " / " << c.average;
    }
}

TEST(CoefficientBytes, LeastSignificantByteFirst) {
    EXPECT_EQ(BytesOfCoefficient(std::bit_cast<float>(std::uint32_t{0x3F855555})),
              (CoefficientBytes{0x55, 0x55, 0x85, 0x3F}));
    EXPECT_EQ(BytesOfCoefficient(1.0f), (CoefficientBytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(CoefficientFromBytes({0x00, 0x00, 0x80, 0x3F}), 1.0f);
}

TEST(CoefficientInUse, FallsBackToOneOutsideTheWindow) {
    struct Case {
        std::optional<CoefficientBytes> read;
        float k;
    };
    const Case cases[] = {
        {CoefficientBytes{0x55, 0x55, 0x85, 0x3F}, std::bit_cast<float>(std::uint32_t{0x3F855555})},
        {CoefficientBytes{0x00, 0x00, 0x40, 0x3F}, 0.75f},
        {CoefficientBytes{0x00, 0x00, 0xA0, 0x3F}, 1.25f},
        {CoefficientBytes{0x48, 0xE1, 0x7A, 0x3F}, 0.98f},
        {CoefficientBytes{0xFF, 0xFF, 0xFF, 0xFF}, 1.0f},  // not a number
        {CoefficientBytes{0x00, 0x00, 0x00, 0x00}, 1.0f},  // 0.0
        {CoefficientBytes{0x66, 0x66, 0xA6, 0x3F}, 1.0f},  // 1.3
        {CoefficientBytes{0x00, 0x00, 0x80, 0xBF}, 1.0f},  // -1.0
        {CoefficientBytes{0x00, 0x00, 0x80, 0x7F}, 1.0f},  // infinity
        {std::nullopt, 1.0f},                              // not all four bytes read
    };
    // Exact comparison is intended: an accepted coefficient must come back bit for bit, without
    // rounding.
    for (const Case& c : cases) {
        EXPECT_EQ(CoefficientInUse(c.read), c.k);
    }
}

}  // namespace
}  // namespace vantrel
