/*
 * Picks evenly spaced marks for a time axis and a value axis and writes their labels. On both axes
 * the caller gives the smallest spacing it accepts; the code rounds that up to a convenient step
 * and walks the range in multiples of it. The same step decides how much detail a label needs, so
 * a value label should be given the step between its ticks. Nothing is kept between calls.
 */
#include "app/viewer/time_ticks.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "numbers/format_fixed.h"
#include "recording/record_row.h"

namespace vantrel::viewer {

namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// Must stay in ascending order: TimeTicks takes the first step that is wide enough.
constexpr std::array<std::int64_t, 31> kSteps{1,
                                              2,
                                              5,
                                              10,
                                              20,
                                              50,
                                              100,
                                              200,
                                              500,
                                              kSecond,
                                              2 * kSecond,
                                              5 * kSecond,
                                              10 * kSecond,
                                              15 * kSecond,
                                              30 * kSecond,
                                              kMinute,
                                              2 * kMinute,
                                              5 * kMinute,
                                              10 * kMinute,
                                              15 * kMinute,
                                              30 * kMinute,
                                              kHour,
                                              2 * kHour,
                                              3 * kHour,
                                              6 * kHour,
                                              12 * kHour,
                                              kDay,
                                              2 * kDay,
                                              7 * kDay,
                                              14 * kDay,
                                              28 * kDay};

std::string Two(int v) {
    std::array<char, 8> b{};
    std::snprintf(b.data(), b.size(), "%02d", v);
    return b.data();
}

std::string DateText(const LocalDate& d) {
    return Two(d.day) + "." + Two(d.month) + "." + std::to_string(d.year);
}

std::string TimeText(const LocalTime& t, std::int64_t step, char separator) {
    std::string s = Two(t.hour) + ":" + Two(t.minute);
    if (step < kMinute) {
        s += ":" + Two(t.second);
    }
    if (step < kSecond) {
        std::array<char, 8> b{};
        std::snprintf(b.data(), b.size(), "%03d", t.millisecond);
        s += separator;
        s += b.data();
    }
    return s;
}

// Division truncates toward zero, so a negative value needs one step more: -1500 with step 1000
// gives q = -1, then -2000.
std::int64_t FloorTo(std::int64_t v, std::int64_t step) {
    const std::int64_t q = v / step;
    return (q * step > v ? q - 1 : q) * step;
}

}  // namespace

std::vector<TimeTick> TimeTicks(std::int64_t from, std::int64_t to, double minSpacingMs,
                                char separator) {
    // Stays at 28 days when even that is narrower than asked; the ticks then stand closer than
    // minSpacingMs.
    std::int64_t step = kSteps.back();
    for (const std::int64_t s : kSteps) {
        if (static_cast<double>(s) >= minSpacingMs) {
            step = s;
            break;
        }
    }
    std::vector<TimeTick> ticks;
    // Matches no day of the month, so the first tick carries a date.
    int lastDay = -1;
    // Starts on a multiple of the step at or before `from`, so ticks keep their places while the
    // range scrolls.
    for (std::int64_t t = FloorTo(from, step); t <= to && ticks.size() < 200; t += step) {
        if (t < from) {
            continue;
        }
        const LocalDateTime dt = LocalDateTimeOf(t);
        // Comparing the day of the month is enough, as steps of a day or more get a date at each
        // tick.
        const bool newDay = dt.date.day != lastDay;
        lastDay = dt.date.day;
        ticks.push_back({t, TimeText(dt.time, step, separator),
                         newDay || step >= kDay ? DateText(dt.date) : std::string()});
    }
    return ticks;
}

std::string StampText(std::int64_t stamp, char separator) {
    const LocalDateTime dt = LocalDateTimeOf(stamp);
    return DateText(dt.date) + " " + TimeText(dt.time, 1, separator);
}

std::vector<double> ValueTicks(double min, double max, double minStep) {
    std::vector<double> ticks;
    // Written as negations so that NaN is turned away too.
    if (!(max > min) || !(minStep > 0) || !std::isfinite(max - min)) {
        return ticks;
    }
    const double power = std::pow(10.0, std::floor(std::log10(minStep)));
    double step = power;
    // For minStep 0.03 the power is 0.01, and 5 * 0.01 = 0.05 is the first that fits.
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= minStep) {
            step = m * power;
            break;
        }
    }
    for (double v = std::ceil(min / step) * step; v <= max && ticks.size() < 100; v += step) {
        // Repeated addition can miss zero by a tiny remainder, which is snapped to 0.
        ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    }
    return ticks;
}

std::string ValueText(double value, double step, char separator) {
    // Step 0.05 gives ceil(1.30) = 2 decimals; the 1e-9 keeps rounding noise in the logarithm from
    // adding another.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return FormatFixed(value, 15, decimals, separator);
}

}  // namespace vantrel::viewer
