// What the three simulated instruments share: a HID device with the instruments' identity, a
// channel, the one answer a get-feature request returns, and fault injection.
//
// Transfers. A set-feature report must carry report ID 0 (else the transfer fails); its 8 frame
// bytes reach the firmware only when the frame's checksum is right; a frame with a wrong
// checksum is taken by the bus (true) and dropped by the firmware, which then answers as before.
// A get-feature request (report ID 0) returns the answer to the last command received, with its
// checksum. Before the first command after power-up the answer is 8 zero bytes, which is not a
// valid answer. Transfers fail while the channel is closed or the instrument is unplugged.
//
// Faults. Every send and every get is one transfer, counted from construction. failTransfer(k),
// throwAtTransfer(k) and vanishAtTransfer(k) act on the k-th transfer from now (k = 1: the next
// one): a failed transfer returns false and reaches nothing (a failed send changes no firmware
// state, a failed get writes nothing into the buffer); a throwing one throws TransferError; a
// vanishing one fails, and from then on the instrument is unplugged: every transfer fails, the
// channel won't open, and the vanish handler (set by the bench) is told, which reports the
// removal. setRefuseOpen(true) makes openChannel() fail.
// hangAtTransfer(k, ms) makes the k-th transfer block for that long and then fail, as a control
// transfer to firmware that stopped answering ends in the kernel's time-out; without a time it
// blocks until the instrument is unplugged (or release() is called) and then fails. release()
// ends every hang in progress at once and drops the planned ones.
//
// Threads. The transfers may come from a device worker (bounded_hid_device.h) while the bench,
// the tests or the demo's bench window act on the model from another thread: every call of this
// class takes the model's lock, and a hanging transfer waits without holding it, so that unplug
// and release() reach it. The models' own setters (signals, coefficients, jitter) do not lock:
// from another thread than the transfers', call them under hold().
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/command_frame.h"
#include "link/hid_device.h"
#include "link/identity.h"
#include "sim/byte_memory.h"

namespace vantrel::sim {

// What a simulated device reports about itself. The defaults are those of a genuine instrument
// of the kind: the instruments' IDs, the first accepted manufacturer, the current product name.
struct DeviceIdentity {
    std::uint16_t vendorId = kInstrumentVendorId;
    std::uint16_t productId = kInstrumentProductId;
    std::string manufacturer;
    std::string product;
    std::string serial;

    static DeviceIdentity genuine(InstrumentKind kind);
};

// Thrown by a transfer set up to throw.
class TransferError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SimInstrument : public HidDevice {
  public:
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    InstrumentKind kind() const { return m_kind; }

    // HidDevice.
    std::uint16_t vendorId() const override { return m_identity.vendorId; }
    std::uint16_t productId() const override { return m_identity.productId; }
    std::string manufacturerString() override { return m_identity.manufacturer; }
    std::string productString() override { return m_identity.product; }
    std::string serialNumber() const override { return m_identity.serial; }
    bool openChannel() override;
    void closeChannel() override;
    bool sendFeatureReport(const HidFeatureReport& report) override;
    bool getFeatureReport(HidFeatureReport& report) override;

    // Power, driven by the bench. A model is constructed powered, with its channel closed.
    // powerUp() is a fresh start: channel closed, the answer 8 zero bytes, the volatile state
    // of the model (mode, outputs, registers) reset; the coefficient memory is kept.
    void powerUp();
    void powerDown();
    bool present() const;
    bool channelOpen() const;

    // Fault injection.
    void failTransfer(int k);
    void throwAtTransfer(int k);
    void vanishAtTransfer(int k);
    // Without a duration the hang lasts until the instrument is unplugged or released.
    void hangAtTransfer(int k, std::optional<std::chrono::milliseconds> duration = std::nullopt);
    void release();
    void setRefuseOpen(bool refuse);
    void clearFaults();
    // Transfers attempted so far, failed ones included.
    std::uint64_t transferCount() const;
    // Transfers blocked in a hang right now (0 or 1 behind a device worker).
    int hanging() const;

    // The model's lock, for changing a model from another thread than its transfers'.
    std::unique_lock<std::mutex> hold() const { return std::unique_lock(m_mutex); }
    // Called once when the instrument vanishes by a fault; from inside the transfer, so the
    // handler should only take note (the bench queues the removal).
    void setVanishHandler(std::function<void()> handler);

    // Frames the firmware has taken (good checksum), and the last of them.
    std::uint64_t framesReceived() const;
    CommandFrame lastReceived() const;

  protected:
    SimInstrument(InstrumentKind kind, DeviceIdentity identity);

    // A frame with a good checksum has arrived; set the answer to it.
    virtual void receive(const CommandFrame& request) = 0;
    // The answer a get-feature request returns now; by default the answer last set.
    virtual CommandFrame currentAnswer() { return m_answer; }
    // Resets the model's volatile state at power-up.
    virtual void resetVolatile() = 0;

    // Stores the answer with its checksum.
    void setAnswer(CommandFrame answer);
    const CommandFrame& lastAnswer() const { return m_answer; }
    // The answer to a command a model does not know: the request itself, echoed.
    void answerUnknown(const CommandFrame& request) { setAnswer(request); }
    // The answer to a one-byte register read or write (commands 3 to 6): the request's code,
    // sequence number and address, byte 4 = the byte now stored at the address (after the
    // write, for a write; 0xFF outside the memory), bytes 5 and 6 = 0.
    void answerRegister(const CommandFrame& request, ByteMemory& memory, bool write);

  private:
    enum class Fault { Fail, Throw, Vanish, Hang };
    struct PlannedFault {
        std::uint64_t at;
        Fault fault;
        std::optional<std::chrono::milliseconds> hang{};
    };
    void plan(int k, Fault fault, std::optional<std::chrono::milliseconds> hang = std::nullopt);
    // Counts the transfer and applies its faults, under `lock` (released while hanging); false
    // when it must fail.
    bool beginTransfer(std::unique_lock<std::mutex>& lock);
    void hang(std::unique_lock<std::mutex>& lock, std::optional<std::chrono::milliseconds> time);
    void vanish();
    void powerDownLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_hangEnds;  // unplugged or released
    std::uint64_t m_releases = 0;
    int m_hanging = 0;

    InstrumentKind m_kind;
    DeviceIdentity m_identity;
    bool m_present = true;
    bool m_channelOpen = false;
    bool m_refuseOpen = false;
    CommandFrame m_answer{};
    CommandFrame m_lastReceived{};
    std::uint64_t m_framesReceived = 0;
    std::uint64_t m_transfers = 0;
    std::vector<PlannedFault> m_faults;
    std::function<void()> m_onVanish;
};

}  // namespace vantrel::sim
