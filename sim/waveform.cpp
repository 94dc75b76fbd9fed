#include "sim/waveform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::sim {
namespace {

bool periodic(const Waveform& w) {
    return w.shape != Waveform::Shape::Dc && w.frequencyHz > 0.0;
}

// True when some whole number k puts cycles = k + offset inside [c0, c1].
bool reaches(double c0, double c1, double offset) {
    return std::ceil(c0 - offset) <= std::floor(c1 - offset);
}

}  // namespace

double ValueAt(const Waveform& w, double t) {
    if (!periodic(w)) {
        return w.level;
    }
    const double cycles = w.frequencyHz * t;
    if (w.shape == Waveform::Shape::Sine) {
        return w.level + w.amplitude * std::sin(2.0 * std::numbers::pi * cycles);
    }
    const double phase = cycles - std::floor(cycles);
    return phase < 0.5 ? w.level + w.amplitude : w.level - w.amplitude;
}

Span SpanOver(const Waveform& w, double t0, double t1) {
    const double a = ValueAt(w, t0);
    const double b = ValueAt(w, t1);
    Span span{std::min(a, b), std::max(a, b)};
    if (!periodic(w)) {
        return span;
    }
    const double top = w.level + std::abs(w.amplitude);
    const double bottom = w.level - std::abs(w.amplitude);
    const double c0 = w.frequencyHz * t0;
    const double c1 = w.frequencyHz * t1;
    if (w.shape == Waveform::Shape::Sine) {
        // The sine peaks at a quarter cycle and dips at three quarters (for a positive
        // amplitude; a negative one swaps them, which the min/max below absorbs).
        if (reaches(c0, c1, 0.25)) {
            span.low = std::min(span.low, w.level + w.amplitude);
            span.high = std::max(span.high, w.level + w.amplitude);
        }
        if (reaches(c0, c1, 0.75)) {
            span.low = std::min(span.low, w.level - w.amplitude);
            span.high = std::max(span.high, w.level - w.amplitude);
        }
        return span;
    }
    // A square wave changes level at every half cycle; an interval that holds an edge has
    // seen both levels.
    if (std::floor(2.0 * c0) != std::floor(2.0 * c1)) {
        span = {bottom, top};
    }
    return span;
}

}  // namespace vantrel::sim
