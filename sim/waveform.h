// The signal on one of the logger's inputs: a DC level, a sine or a square wave around a level,
// in volts, as a function of time in seconds. Noise is added by the logger, not here.
#pragma once

namespace vantrel::sim {

struct Waveform {
    enum class Shape { Dc, Sine, Square };

    Shape shape = Shape::Dc;
    double level = 0.0;        // volts: the DC level, or the centre the wave swings around
    double amplitude = 0.0;    // volts, peak (sine and square; ignored for DC)
    double frequencyHz = 1.0;  // sine and square; 0 or less behaves as DC at the phase-0 value
    double noise = 0.005;      // volts, peak of the uniform noise the logger adds per sample

    static Waveform dc(double volts, double noiseVolts = 0.005) {
        return {Shape::Dc, volts, 0.0, 1.0, noiseVolts};
    }
    static Waveform sine(double level, double amplitude, double hz, double noiseVolts = 0.005) {
        return {Shape::Sine, level, amplitude, hz, noiseVolts};
    }
    // High (level + amplitude) for the first half of each period, low for the second.
    static Waveform square(double level, double amplitude, double hz, double noiseVolts = 0.005) {
        return {Shape::Square, level, amplitude, hz, noiseVolts};
    }
};

// The noise-free value at time t (seconds).
double ValueAt(const Waveform& w, double t);

// The noise-free lowest and highest value over the closed interval [t0, t1] (t0 <= t1), exact
// for every shape: what an ideal peak detector holds after watching that interval.
struct Span {
    double low = 0.0;
    double high = 0.0;
};
Span SpanOver(const Waveform& w, double t0, double t1);

}  // namespace vantrel::sim
