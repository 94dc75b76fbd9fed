// The HidDevice contract on the three simulated instruments, directly and behind a
// BoundedHidDevice (as the demo and the tests of the whole program run them).
#include "link/contract/hid_device_contract.h"

#include <chrono>
#include <memory>

#include "link/bounded_hid_device.h"
#include "sim/sim_freq_meter.h"
#include "sim/sim_generator.h"
#include "sim/sim_logger.h"

namespace vantrel::sim {
namespace {

// Builds the model for one kind. The frequency meter case only leaves the switch, so that the last
// return ends every path. There is no default, which lets a compiler warn when a kind is added and
// not handled here.
std::shared_ptr<SimInstrument> Make(InstrumentKind kind, const SimClock& clock) {
    switch (kind) {
        case InstrumentKind::Logger:
            return std::make_shared<SimLogger>(clock, 7);
        case InstrumentKind::Generator:
            return std::make_shared<SimGenerator>();
        case InstrumentKind::FreqMeter:
            break;
    }
    return std::make_shared<SimFreqMeter>(clock, 7);
}

class SimRig : public contract::HidDeviceRig {
  public:
    SimRig(InstrumentKind kind, bool bounded) : m_kind(kind), m_model(Make(kind, m_clock)) {
        if (bounded) {
            m_bounded = std::make_shared<BoundedHidDevice>(m_model, std::chrono::milliseconds(50));
        }
    }
    // Ends a stalled transfer before waiting for the wrapper. In the other order waitIdle() could
    // wait for a transfer that only release() ends.
    ~SimRig() override {
        m_model->release();
        if (m_bounded) {
            m_bounded->waitIdle();
        }
    }

    // Tests talk to the wrapper when there is one, while faults are planned on m_model beneath it.
    // The cast gives both branches the type HidDevice&.
    HidDevice& device() override {
        return m_bounded ? *m_bounded : static_cast<HidDevice&>(*m_model);
    }
    contract::ExpectedIdentity expected() const override {
        const DeviceIdentity genuine = DeviceIdentity::genuine(m_kind);
        return {genuine.vendorId, genuine.productId, genuine.manufacturer, genuine.product};
    }
    void unplug() override { m_model->powerDown(); }
    bool throwAtNextTransfer() override {
        // Transfers are counted from this call, so 1 is the next one.
        m_model->throwAtTransfer(1);
        return true;
    }
    bool stallNextTransfer() override {
        if (!m_bounded) {
            return false;  // a direct call would block the test until released
        }
        m_model->hangAtTransfer(1);
        return true;
    }
    // Belongs to a stall and so expects the bounded rig: for a direct device stallNextTransfer()
    // answers false, and there is no wrapper to wait for.
    void release() override {
        m_model->release();
        m_bounded->waitIdle();
    }

  private:
    InstrumentKind m_kind;
    // Must stay above m_model: members are built in this order, and Make() already takes the clock
    // while m_model is initialised.
    ManualClock m_clock{1000};
    std::shared_ptr<SimInstrument> m_model;
    std::shared_ptr<BoundedHidDevice> m_bounded;
};

INSTANTIATE_HID_DEVICE_CONTRACT(SimLogger, [] {
    return std::make_unique<SimRig>(InstrumentKind::Logger, false);
});
INSTANTIATE_HID_DEVICE_CONTRACT(SimGenerator, [] {
    return std::make_unique<SimRig>(InstrumentKind::Generator, false);
});
INSTANTIATE_HID_DEVICE_CONTRACT(SimFreqMeter, [] {
    return std::make_unique<SimRig>(InstrumentKind::FreqMeter, false);
});
INSTANTIATE_HID_DEVICE_CONTRACT(BoundedSimLogger, [] {
    return std::make_unique<SimRig>(InstrumentKind::Logger, true);
});
INSTANTIATE_HID_DEVICE_CONTRACT(BoundedSimGenerator, [] {
    return std::make_unique<SimRig>(InstrumentKind::Generator, true);
});
INSTANTIATE_HID_DEVICE_CONTRACT(BoundedSimFreqMeter, [] {
    return std::make_unique<SimRig>(InstrumentKind::FreqMeter, true);
});

}  // namespace
}  // namespace vantrel::sim
