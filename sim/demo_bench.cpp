/*
 * Applies the demo's input signals to the models and plugs nothing in, which remains for the
 * caller.
 */
#include "sim/demo_bench.h"

namespace vantrel::sim {

void setUpDemoBench(SimBench& bench) {
    bench.logger().setInput(1, Waveform::sine(3.0, 2.0, 0.5, 0.01));
    bench.logger().setInput(2, Waveform::square(2.0, 1.0, 0.2, 0.01));
    bench.connectMeterToGeneratorOutput1();
    bench.freqMeter().setCountJitter(1);
}

}  // namespace vantrel::sim
