// Counts what the instruments of the simulated bench answer, independently of the program: a
// HID device decorator around each simulated instrument and a controller that hands the
// decorated devices to the program in place of the bench's own.
//
// A get-feature request that succeeds and returns a measurement answer (byte 0 = 1) with a good
// checksum is the one answer a polling tick accepts; a tick that accepts one writes one record
// line while recording. The counts are therefore what the record files must hold.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "link/hid_device.h"
#include "sim/sim_bench.h"

namespace vantrel::load {

struct TransferCounts {
    std::uint64_t gets = 0;      // get-feature requests that succeeded
    std::uint64_t accepted = 0;  // of them, measurement answers with a good checksum
    std::uint64_t sends = 0;     // set-feature requests that succeeded
};

// Forwards every call to the wrapped device and counts the transfers.
class CountingDevice : public HidDevice {
  public:
    CountingDevice(std::shared_ptr<HidDevice> inner, TransferCounts& counts)
        : m_inner(std::move(inner)), m_counts(counts) {}

    std::uint16_t vendorId() const override { return m_inner->vendorId(); }
    std::string serialNumber() const override { return m_inner->serialNumber(); }
    std::uint16_t productId() const override { return m_inner->productId(); }
    std::string manufacturerString() override { return m_inner->manufacturerString(); }
    std::string productString() override { return m_inner->productString(); }
    bool openChannel() override { return m_inner->openChannel(); }
    void closeChannel() override { m_inner->closeChannel(); }
    bool sendFeatureReport(const HidFeatureReport& report) override;
    bool getFeatureReport(HidFeatureReport& report) override;

  private:
    std::shared_ptr<HidDevice> m_inner;
    TransferCounts& m_counts;
};

// The bench as the program sees it, with each instrument decorated. A removal hands over the
// same decorator as the arrival did, as the controller interface requires.
class CountingController : public HidDeviceController {
  public:
    explicit CountingController(sim::SimBench& bench);
    ~CountingController() override;
    CountingController(const CountingController&) = delete;
    CountingController& operator=(const CountingController&) = delete;

    void setArrivalHandler(DeviceHandler handler) override;
    void setRemovalHandler(DeviceHandler handler) override;

    const TransferCounts& counts(InstrumentKind kind) const {
        return m_counts[static_cast<std::size_t>(kind)];
    }

  private:
    std::shared_ptr<HidDevice> decorated(const std::shared_ptr<HidDevice>& device);

    sim::SimBench& m_bench;
    std::array<TransferCounts, kInstrumentKinds> m_counts{};
    std::map<const HidDevice*, std::shared_ptr<CountingDevice>> m_decorators;
};

}  // namespace vantrel::load
