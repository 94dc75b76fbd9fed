// The HidDevice contract on the fake device of the tests, directly and behind a BoundedHidDevice.
#include "link/contract/hid_device_contract.h"

#include <memory>
#include <stdexcept>

#include "link/bounded_hid_device.h"
#include "link/fake_hid_device.h"

namespace vantrel {
namespace {

// A fake whose throwing transfer throws once, as the simulated instruments' does.
class ThrowingOnceFake : public FakeHidDevice {
  public:
    ThrowingOnceFake() : FakeHidDevice("Vantrel", "QXLogger") {}
    bool sendFeatureReport(const HidFeatureReport& report) override {
        const bool throwing = throwOnTransfer;
        throwOnTransfer = false;
        if (throwing) {
            throw std::runtime_error("transfer failed");
        }
        return FakeHidDevice::sendFeatureReport(report);
    }
};

class FakeRig : public contract::HidDeviceRig {
  public:
    explicit FakeRig(bool bounded) : m_fake(std::make_shared<ThrowingOnceFake>()) {
        m_fake->echoSent = true;
        if (bounded) {
            m_bounded = std::make_shared<BoundedHidDevice>(m_fake);
        }
    }
    ~FakeRig() override {
        if (m_bounded) {
            m_bounded->waitIdle();
        }
    }

    HidDevice& device() override {
        return m_bounded ? *m_bounded : static_cast<HidDevice&>(*m_fake);
    }
    contract::ExpectedIdentity expected() const override {
        return {kInstrumentVendorId, kInstrumentProductId, "Vantrel", "QXLogger"};
    }
    // Called between transfers: with a bounded device its worker is idle then.
    void unplug() override {
        idle();
        m_fake->failTransfers = true;
        m_fake->opensOk = false;
    }
    bool throwAtNextTransfer() override {
        idle();
        m_fake->throwOnTransfer = true;
        return true;
    }
    bool stallNextTransfer() override { return false; }

  private:
    void idle() {
        if (m_bounded) {
            m_bounded->waitIdle();
        }
    }

    std::shared_ptr<ThrowingOnceFake> m_fake;
    std::shared_ptr<BoundedHidDevice> m_bounded;
};

INSTANTIATE_HID_DEVICE_CONTRACT(Fake, [] { return std::make_unique<FakeRig>(false); });
INSTANTIATE_HID_DEVICE_CONTRACT(BoundedFake, [] { return std::make_unique<FakeRig>(true); });

}  // namespace
}  // namespace vantrel
