/*
 * Wraps a simulated instrument for the emulator. MakeModel picks the simulator class by kind and
 * hands it to an InstrumentModel, which owns it and takes its name from the model's strings. The
 * model is not powered here; powerUp has to come before any transfer.
 */
#include "vmtest/instrument_models.h"

#include <functional>
#include <stdexcept>

#include "sim/sim_freq_meter.h"
#include "sim/sim_generator.h"
#include "sim/sim_logger.h"

namespace vantrel::vmtest {

// m_model is declared before m_hidName, so it already holds the instrument when the name is read.
InstrumentModel::InstrumentModel(std::unique_ptr<sim::SimInstrument> model)
    : m_model(std::move(model)),
      m_hidName(m_model->manufacturerString() + " " + m_model->productString()) {}

void InstrumentModel::powerUp() {
    m_model->powerUp();
    m_model->openChannel();
}

std::unique_ptr<InstrumentModel> MakeModel(const std::string& kind, const sim::SimClock& clock,
                                           const std::string& name) {
    const std::uint64_t seed = std::hash<std::string>{}(name);
    if (kind == "logger") {
        return std::make_unique<InstrumentModel>(std::make_unique<sim::SimLogger>(clock, seed));
    }
    if (kind == "generator") {
        return std::make_unique<InstrumentModel>(std::make_unique<sim::SimGenerator>());
    }
    if (kind == "meter") {
        auto meter = std::make_unique<sim::SimFreqMeter>(clock, seed);
        meter->setInputFrequency(10'000'000.0);
        return std::make_unique<InstrumentModel>(std::move(meter));
    }
    throw std::invalid_argument("unknown kind " + kind);
}

}  // namespace vantrel::vmtest
