/*
 * Feeds the traces and level markers of the chart. AppendSamples adds points without looking at
 * the limit, so SweepCheck has to run before it.
 */
#include "logger/logger_oscilloscope.h"

namespace vantrel {

void SweepCheck(Chart& osc) {
    // At two points per answer, 500 answers fill the sweep, and the next check clears both traces.
    if (osc.series(kTraceInput2).count() >= kSweepPoints) {
        ClearTraces(osc);
    }
}

void AppendSamples(Chart& osc, const LoggerState& s) {
    ChartSeries& input1 = osc.series(kTraceInput1);
    input1.add(s.Logger_SampleA_CH1);
    input1.add(s.Logger_SampleB_CH1);
    ChartSeries& input2 = osc.series(kTraceInput2);
    input2.add(s.Logger_SampleA_CH2);
    input2.add(s.Logger_SampleB_CH2);
}

void ClearTraces(Chart& osc) {
    osc.series(kTraceInput2).clear();
    osc.series(kTraceInput1).clear();
}

void DrawMarker(Chart& osc, int input, float level) {
    ChartSeries& marker = osc.series(input == 1 ? kMarkerInput1 : kMarkerInput2);
    marker.clear();
    for (int i = 0; i < kSweepPoints; ++i) {
        marker.add(level);
    }
}

}  // namespace vantrel
