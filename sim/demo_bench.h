// The simulated bench as it stands on the table when a demo starts: a sine on the logger's
// input 1, a square on input 2, the meter counting the generator's output 1 with a little jitter.
#pragma once

#include "sim/sim_bench.h"

namespace vantrel::sim {

void setUpDemoBench(SimBench& bench);

}  // namespace vantrel::sim
