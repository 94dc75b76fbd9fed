// The generator's behaviour on the window's controls: the frequency lists, the control frame
// sent on every change of a generator control, and the hidden register access panel.
#pragma once

#include "controls/controls.h"
#include "controls/window_controls.h"
#include "link/link.h"

namespace vantrel {

struct GeneratorState {
    CommandFrame Generator_ControlFrame{};
    CommandFrame Generator_RegisterFrame{};
};

class Generator {
  public:
    Generator(Link& link, const WindowControls& controls, const WindowServices& services);

    GeneratorState& state() { return m_state; }

    // The generator's part of the window's creation: fills both frequency lists, selects item 0.
    void FormCreate();

    void Generator_ControlClick(const Control* sender);
    void AddrEditChange();
    void OutDataEditChange();

  private:
    Link& m_link;
    WindowControls m_c;
    WindowServices m_services;
    GeneratorState m_state;
};

}  // namespace vantrel
