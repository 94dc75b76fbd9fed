#include "sim/sim_instrument.h"

#include <algorithm>

namespace vantrel::sim {

DeviceIdentity DeviceIdentity::genuine(InstrumentKind kind) {
    return {kInstrumentVendorId, kInstrumentProductId, AcceptedManufacturers{}.first,
            productNames(kind).current};
}

SimInstrument::SimInstrument(InstrumentKind kind, DeviceIdentity identity)
    : m_kind(kind), m_identity(std::move(identity)) {}

bool SimInstrument::openChannel() {
    m_channelOpen = m_present && !m_refuseOpen;
    return m_channelOpen;
}

void SimInstrument::powerUp() {
    m_present = true;
    m_channelOpen = false;
    m_answer = {};
    resetVolatile();
}

void SimInstrument::powerDown() {
    m_present = false;
    m_channelOpen = false;
}

void SimInstrument::plan(int k, Fault fault) {
    if (k < 1) {
        throw std::invalid_argument("a fault is planned for the next transfer or later (k >= 1)");
    }
    m_faults.push_back({m_transfers + static_cast<std::uint64_t>(k), fault});
}

void SimInstrument::failTransfer(int k) {
    plan(k, Fault::Fail);
}
void SimInstrument::throwAtTransfer(int k) {
    plan(k, Fault::Throw);
}
void SimInstrument::vanishAtTransfer(int k) {
    plan(k, Fault::Vanish);
}

void SimInstrument::vanish() {
    const bool wasPresent = m_present;
    powerDown();
    if (wasPresent && m_onVanish) {
        m_onVanish();
    }
}

bool SimInstrument::beginTransfer() {
    const std::uint64_t n = ++m_transfers;
    bool fail = false;
    bool raise = false;
    bool gone = false;
    std::erase_if(m_faults, [&](const PlannedFault& f) {
        if (f.at != n) {
            return false;
        }
        fail |= f.fault == Fault::Fail;
        raise |= f.fault == Fault::Throw;
        gone |= f.fault == Fault::Vanish;
        return true;
    });
    if (gone) {
        vanish();
    }
    if (raise) {
        throw TransferError("simulated transfer error");
    }
    return !fail && m_present && m_channelOpen;
}

bool SimInstrument::sendFeatureReport(const HidFeatureReport& report) {
    if (!beginTransfer() || report[0] != 0) {
        return false;
    }
    CommandFrame frame{};
    std::copy(report.begin() + 1, report.end(), frame.begin());
    if (!CheckAnswer(frame)) {
        return true;  // corrupted on the way: the firmware ignores it
    }
    ++m_framesReceived;
    m_lastReceived = frame;
    receive(frame);
    return true;
}

bool SimInstrument::getFeatureReport(HidFeatureReport& report) {
    if (!beginTransfer() || report[0] != 0) {
        return false;
    }
    const CommandFrame answer = currentAnswer();
    std::copy(answer.begin(), answer.end(), report.begin() + 1);
    return true;
}

void SimInstrument::setAnswer(CommandFrame answer) {
    SetFrameChecksum(answer);
    m_answer = answer;
}

void SimInstrument::answerRegister(const CommandFrame& request, ByteMemory& memory, bool write) {
    const auto address = static_cast<std::uint16_t>(request[2] | (request[3] << 8));
    if (write) {
        memory.write(address, request[4]);
    }
    setAnswer({request[0], request[1], request[2], request[3], memory.read(address), 0, 0, 0});
}

}  // namespace vantrel::sim
