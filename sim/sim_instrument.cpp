/*
 * Runs the part of a simulated instrument that does not depend on its kind: power, the channel,
 * transfers and injected faults. A send or get takes the lock and passes through beginTransfer(),
 * which counts it, uses up the faults planned for that number and decides whether it goes on. A
 * surviving send hands its frame to receive(), and a surviving get copies out currentAnswer().
 * Both hooks run with the lock held, so a model must not call the locking methods from them.
 */
#include "sim/sim_instrument.h"

#include <algorithm>

namespace vantrel::sim {

namespace {
// The serial numbers the simulated instruments report, in InstrumentKind order.
constexpr const char* kSimSerials[kInstrumentKinds] = {"SIM-L-0001", "SIM-G-0001", "SIM-F-0001"};
}  // namespace

DeviceIdentity DeviceIdentity::genuine(InstrumentKind kind) {
    return {kInstrumentVendorId, kInstrumentProductId, AcceptedManufacturers{}.first,
            ProductNamesOf(kind).current, std::string(kSimSerials[static_cast<int>(kind)])};
}

SimInstrument::SimInstrument(InstrumentKind kind, DeviceIdentity identity)
    : m_kind(kind), m_identity(std::move(identity)) {}

bool SimInstrument::openChannel() {
    std::lock_guard lock(m_mutex);
    // Assigns the result either way, so a refused open also closes a channel that was open.
    m_channelOpen = m_present && !m_refuseOpen;
    return m_channelOpen;
}

void SimInstrument::closeChannel() {
    std::lock_guard lock(m_mutex);
    m_channelOpen = false;
}

void SimInstrument::powerUp() {
    std::lock_guard lock(m_mutex);
    m_present = true;
    m_channelOpen = false;
    // Planned faults, the transfer count and the refuse-open setting are left alone, so a fault
    // planned before a replug still strikes at its number.
    m_answer = {};
    resetVolatile();
}

void SimInstrument::powerDown() {
    std::lock_guard lock(m_mutex);
    powerDownLocked();
}

// The caller holds the lock. Waking the waiters lets a hang see that m_present is false and end.
void SimInstrument::powerDownLocked() {
    m_present = false;
    m_channelOpen = false;
    m_hangEnds.notify_all();
}

bool SimInstrument::present() const {
    std::lock_guard lock(m_mutex);
    return m_present;
}

bool SimInstrument::channelOpen() const {
    std::lock_guard lock(m_mutex);
    return m_channelOpen;
}

std::uint64_t SimInstrument::transferCount() const {
    std::lock_guard lock(m_mutex);
    return m_transfers;
}

int SimInstrument::hanging() const {
    std::lock_guard lock(m_mutex);
    return m_hanging;
}

std::uint64_t SimInstrument::framesReceived() const {
    std::lock_guard lock(m_mutex);
    return m_framesReceived;
}

CommandFrame SimInstrument::lastReceived() const {
    std::lock_guard lock(m_mutex);
    return m_lastReceived;
}

void SimInstrument::setVanishHandler(std::function<void()> handler) {
    std::lock_guard lock(m_mutex);
    m_onVanish = std::move(handler);
}

void SimInstrument::setRefuseOpen(bool refuse) {
    std::lock_guard lock(m_mutex);
    m_refuseOpen = refuse;
}

void SimInstrument::clearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

void SimInstrument::plan(int k, Fault fault, std::optional<std::chrono::milliseconds> hang) {
    if (k < 1) {
        throw std::invalid_argument("a fault is planned for the next transfer or later (k >= 1)");
    }
    std::lock_guard lock(m_mutex);
    // Stored as an absolute number: after 5 transfers, k = 1 gives 6, which is what the next
    // beginTransfer() counts to.
    m_faults.push_back({m_transfers + static_cast<std::uint64_t>(k), fault, hang});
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
void SimInstrument::hangAtTransfer(int k, std::optional<std::chrono::milliseconds> duration) {
    plan(k, Fault::Hang, duration);
}

void SimInstrument::release() {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_faults, [](const PlannedFault& f) { return f.fault == Fault::Hang; });
    ++m_releases;
    m_hangEnds.notify_all();
}

void SimInstrument::hang(std::unique_lock<std::mutex>& lock,
                         std::optional<std::chrono::milliseconds> time) {
    // The hang ends when the counter differs from this copy, so releases made before it began do
    // not count and one release ends all the waiting hangs.
    const std::uint64_t releases = m_releases;
    const auto over = [this, releases] { return !m_present || m_releases != releases; };
    ++m_hanging;
    if (time) {
        m_hangEnds.wait_for(lock, *time, over);
    } else {
        m_hangEnds.wait(lock, over);
    }
    --m_hanging;
}

void SimInstrument::vanish() {
    // Read before powering down clears it; an instrument unplugged during a hang is not reported a
    // second time. The handler runs under the non-recursive lock, so calling a locking method of
    // this instrument from it would deadlock.
    const bool wasPresent = m_present;
    powerDownLocked();
    if (wasPresent && m_onVanish) {
        m_onVanish();
    }
}

bool SimInstrument::beginTransfer(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t n = ++m_transfers;
    bool fail = false;
    bool raise = false;
    bool gone = false;
    bool hung = false;
    std::optional<std::chrono::milliseconds> hangTime;
    // Several faults may share a number: they are gathered and removed together, and of two hangs
    // the later planned sets the time.
    std::erase_if(m_faults, [&](const PlannedFault& f) {
        if (f.at != n) {
            return false;
        }
        fail |= f.fault == Fault::Fail;
        raise |= f.fault == Fault::Throw;
        gone |= f.fault == Fault::Vanish;
        if (f.fault == Fault::Hang) {
            hung = true;
            hangTime = f.hang;
        }
        return true;
    });
    // The hang comes first because it gives up the lock, so power and channel may change
    // meanwhile; they are read only at the end. Vanishing precedes throwing so that both take
    // effect.
    if (hung) {
        hang(lock, hangTime);
        fail = true;
    }
    if (gone) {
        vanish();
    }
    if (raise) {
        throw TransferError("simulated transfer error");
    }
    return !fail && m_present && m_channelOpen;
}

bool SimInstrument::sendFeatureReport(const HidFeatureReport& report) {
    std::unique_lock lock(m_mutex);
    // beginTransfer() stands first so that a report with a wrong ID still counts and uses up its
    // faults.
    if (!beginTransfer(lock) || report[0] != 0) {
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
    std::unique_lock lock(m_mutex);
    if (!beginTransfer(lock) || report[0] != 0) {
        return false;
    }
    // Asked for only once the transfer is sure to succeed, since a model may change state while
    // making its answer.
    const CommandFrame answer = currentAnswer();
    std::copy(answer.begin(), answer.end(), report.begin() + 1);
    return true;
}

void SimInstrument::setAnswer(CommandFrame answer) {
    SetFrameChecksum(answer);
    m_answer = answer;
}

void SimInstrument::answerRegister(const CommandFrame& request, ByteMemory& memory, bool write) {
    // Low byte first: bytes 0x01, 0x01 give address 257.
    const auto address = static_cast<std::uint16_t>(request[2] | (request[3] << 8));
    if (write) {
        memory.write(address, request[4]);
    }
    setAnswer({request[0], request[1], request[2], request[3], memory.read(address), 0, 0, 0});
}

}  // namespace vantrel::sim
