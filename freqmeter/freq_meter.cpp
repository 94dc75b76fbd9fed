#include "freqmeter/freq_meter.h"

namespace vantrel {

FreqMeter::FreqMeter(Link& link, const WindowControls& controls, const WindowServices& services,
                     RecordSession& session)
    : m_link(link), m_c(controls), m_services(services), m_record(session, *services.clock) {}

void FreqMeter::QXFrequencyMeter_TimerTimer() {}
void FreqMeter::Freq_Period_JvSpinEditChange() {}
void FreqMeter::AnalisatorChartDblClick() {}
void FreqMeter::QXFrequencyMeter_CalibrateButtonClick() {}
void FreqMeter::QXFrequencyMeter_CalibrateEditChange() {}
void FreqMeter::QXFrequencyMeter_PromEditChange() {}
void FreqMeter::FreqMeter_ReadCoefficient() {}

}  // namespace vantrel
