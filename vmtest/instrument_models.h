// The firmware models the emulator puts behind its uhid devices: the simulator's instruments,
// powered and with their channel open (the uhid device stands for the open USB link).
#pragma once

#include <memory>
#include <string>

#include "link/hid_device.h"
#include "sim/sim_clock.h"
#include "sim/sim_instrument.h"

namespace vantrel::vmtest {

class InstrumentModel {
  public:
    explicit InstrumentModel(std::unique_ptr<sim::SimInstrument> model);

    HidDevice& device() { return *m_model; }
    // "<manufacturer> <product>", the name a USB instrument gets from the kernel.
    std::string hidName() const { return m_hidName; }

    // Power as at plugging in: a fresh start of the firmware with its coefficient memory kept.
    void powerUp();
    void powerDown() { m_model->powerDown(); }

  private:
    std::unique_ptr<sim::SimInstrument> m_model;
    std::string m_hidName;
};

// KIND is "logger", "generator" or "meter"; the name seeds the model's noise. Throws
// std::invalid_argument for another kind.
std::unique_ptr<InstrumentModel> MakeModel(const std::string& kind, const sim::SimClock& clock,
                                           const std::string& name);

}  // namespace vantrel::vmtest
