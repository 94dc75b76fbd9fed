// What link/hid_device.h promises of every HidDevice, as one test suite run against every
// implementation the program or its tests put behind the interface: the simulated instruments,
// the fake device, a BoundedHidDevice over each, and HidapiDevice on a real hidraw node (in the
// VM tests). A test executable instantiates the suite with a maker of its implementation's rig:
//
//   INSTANTIATE_HID_DEVICE_CONTRACT(Fake, [] { return std::make_unique<FakeRig>(); });
//
// Each test makes a rig of its own: an instrument plugged in, its channel closed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "link/hid_device.h"

namespace vantrel::contract {

// What the device is expected to report about itself.
struct ExpectedIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string manufacturer;
    std::string product;
};

// One implementation set up for the suite. The device answers a register read (command 5) with
// a frame of a good checksum that carries the request's code and sequence number, as the
// instruments do.
class HidDeviceRig {
  public:
    virtual ~HidDeviceRig() = default;

    virtual HidDevice& device() = 0;
    virtual ExpectedIdentity expected() const = 0;
    // Unplugs the instrument: from now on its transfers and opens fail.
    virtual void unplug() = 0;
    // Makes the next transfer throw. False when the implementation never throws (then the
    // suite checks that it does not).
    virtual bool throwAtNextTransfer() = 0;
    // Makes the next transfer outlast the device's bounded wait, until release(). False for a
    // device without a bounded wait.
    virtual bool stallNextTransfer() = 0;
    // Ends a stall and waits until the stalled transfer has returned on the device's worker.
    virtual void release() {}
};

struct RigImplementation {
    std::string name;
    std::function<std::unique_ptr<HidDeviceRig>()> make;
};

inline void PrintTo(const RigImplementation& implementation, std::ostream* os) {
    *os << implementation.name;
}

class HidDeviceContract : public ::testing::TestWithParam<RigImplementation> {
  protected:
    HidDeviceContract() : rig(GetParam().make()) {}
    std::unique_ptr<HidDeviceRig> rig;
};

inline std::string RigName(const ::testing::TestParamInfo<RigImplementation>& info) {
    return info.param.name;
}

}  // namespace vantrel::contract

// Runs the suite on the rigs of makeFunction (a function returning a
// std::unique_ptr<HidDeviceRig>).
#define INSTANTIATE_HID_DEVICE_CONTRACT(name, makeFunction)                             \
    using ::vantrel::contract::HidDeviceContract;                                       \
    INSTANTIATE_TEST_SUITE_P(                                                           \
        name, HidDeviceContract,                                                        \
        ::testing::Values(::vantrel::contract::RigImplementation{#name, makeFunction}), \
        ::vantrel::contract::RigName)
