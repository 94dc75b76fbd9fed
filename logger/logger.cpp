#include "logger/logger.h"

namespace vantrel {

Logger::Logger(Link& link, const WindowControls& controls, const WindowServices& services,
               RecordSession& session)
    : m_link(link),
      m_c(controls),
      m_services(services),
      m_record(session, *services.clock, *services.locale) {}

void Logger::FormCreate() {}
void Logger::QXLogger_MainTimerTimer() {}
void Logger::QXLogger_ValueTimerTimer() {}
void Logger::QXLogger_OSCDblClick() {}
void Logger::CheckBox_ControlClick(const Control* /*sender*/) {}
void Logger::Logger_Period_JvSpinEditChange(const Control* /*sender*/) {}
void Logger::QXLogger_CalibrButtonClick() {}
void Logger::QXLogger_CalibrateEditChange() {}
void Logger::QXLogger_LevelEdit_Change(const Control* /*sender*/) {}
void Logger::Logger_Signal1_TypeClick() {}
void Logger::Logger_Signal2_TypeClick() {}
void Logger::BeepTimerTimer() {}
void Logger::Logger_ReadCoefficients() {}

}  // namespace vantrel
