/*
 * Puts a counting decorator between the program and each simulated instrument. The controller sets
 * its own handlers on the bench, swaps the arriving or leaving device for its decorator and passes
 * that on. Decorators count into the controller's array by reference, so they must not be used for
 * transfers once the controller is gone.
 */
#include "bench/load/counting_devices.h"

#include <algorithm>

#include "link/command_frame.h"

namespace vantrel::load {

bool CountingDevice::sendFeatureReport(const HidFeatureReport& report) {
    const bool ok = m_inner->sendFeatureReport(report);
    if (ok) {
        ++m_counts.sends;
    }
    return ok;
}

bool CountingDevice::getFeatureReport(HidFeatureReport& report) {
    const bool ok = m_inner->getFeatureReport(report);
    if (ok) {
        ++m_counts.gets;
        CommandFrame frame{};
        // The frame begins at byte 1 of the report, so frame[0] below is the command byte.
        std::copy(report.begin() + 1, report.end(), frame.begin());
        if (frame[0] == command::Measure && CheckAnswer(frame)) {
            ++m_counts.accepted;
        }
    }
    return ok;
}

CountingController::CountingController(sim::SimBench& bench) : m_bench(bench) {}

CountingController::~CountingController() {
    // The handlers set on the bench capture this, so they must be cleared before the controller
    // goes.
    m_bench.setArrivalHandler({});
    m_bench.setRemovalHandler({});
}

void CountingController::setArrivalHandler(DeviceHandler handler) {
    // Wrapping an empty handler would give the bench a callable one that then calls nothing.
    if (!handler) {
        m_bench.setArrivalHandler({});
        return;
    }
    m_bench.setArrivalHandler([this, handler = std::move(handler)](
                                  const std::shared_ptr<HidDevice>& d) { handler(decorated(d)); });
}

void CountingController::setRemovalHandler(DeviceHandler handler) {
    if (!handler) {
        m_bench.setRemovalHandler({});
        return;
    }
    m_bench.setRemovalHandler([this, handler = std::move(handler)](
                                  const std::shared_ptr<HidDevice>& d) { handler(decorated(d)); });
}

std::shared_ptr<HidDevice> CountingController::decorated(const std::shared_ptr<HidDevice>& device) {
    // The raw address is a sound key because the stored decorator shares ownership of its device,
    // so the address cannot be reused.
    auto it = m_decorators.find(device.get());
    if (it == m_decorators.end()) {
        InstrumentKind kind = InstrumentKind::Logger;
        for (InstrumentKind k :
             {InstrumentKind::Logger, InstrumentKind::Generator, InstrumentKind::FreqMeter}) {
            if (m_bench.device(k) == device) {
                kind = k;
            }
        }
        auto decorator =
            std::make_shared<CountingDevice>(device, m_counts[static_cast<std::size_t>(kind)]);
        it = m_decorators.emplace(device.get(), std::move(decorator)).first;
    }
    return it->second;
}

}  // namespace vantrel::load
