#include "generator/generator.h"

namespace vantrel {

Generator::Generator(Link& link, const WindowControls& controls, const WindowServices& services)
    : m_link(link), m_c(controls), m_services(services) {}

void Generator::FormCreate() {}
void Generator::Generator_ControlClick(const Control* /*sender*/) {}
void Generator::AddrEditChange() {}
void Generator::OutDataEditChange() {}

}  // namespace vantrel
