// A HidDevice whose every call runs on a worker thread of its own and is waited for at most a
// bounded time, so that a device that stops answering turns into failed transfers instead of a
// caller blocked for the kernel's control time-out.
//
// One worker per object: the inner device's calls run there one after the other, in the order
// they were made, never two at once. A call waits for its result at most `wait` (kTransferWait by
// default; a full-speed control transfer takes 1-2 ms):
// - finished in time: its result (true/false, the answer in the buffer, or its exception,
//   rethrown on the caller's thread) is the call's result;
// - not finished in time: the call fails (send/get false with the buffer as it was, openChannel
//   false, a string empty and fetched again next time) and the call stays in flight on the
//   worker. While anything is in flight, every further transfer and open fails at once and is
//   not queued: nothing reaches the device. When the stuck call ends, its result is dropped and
//   the device is usable again.
// answering() tells the two apart: false from a call that timed out until a call finishes in
// time again.
//
// Threads. Every HidDevice call, answering(), openAhead() and the destructor come from one
// caller thread (the user-interface thread); the inner device is only ever called on the worker.
// closeChannel() does not wait: the close is queued behind whatever is in flight and the call
// returns at once. openAhead() runs the string fetch and the open on the worker and calls `done`
// on the worker once they finished; the next openChannel() returns that result at once. The
// destructor never waits either: the worker ends after its last call returned, dropping the
// inner device there. JoinDeviceWorkers() waits for every worker of destroyed devices.
// Each call binds the worker to the processor the caller is on (rebound only when the caller has
// moved): the caller sleeps while its call runs, so the worker takes the processor it leaves and
// a hand-off's two wake-ups stay on one processor. The caller and the worker meet on futex words.
//
// Why both. What the workers add to the load run's CPU ratio (vantrel-load --handoff: the window
// on the simulated bench with its device workers beside the same window calling the instruments
// directly, the median of the rounds), by how the hand-off was made:
//
//   condition variables, worker unbound      +0.25
//   futex words, worker unbound              +0.24
//   futex words, worker bound (this design)  +0.03 to +0.06
//
// Futex words alone save almost nothing: the cost is the two wake-ups of each hand-off on two
// processors; with the worker bound to the caller's they stay on one. vantrel-load --handoff is
// the guard of this design (README, "Hand-off run"): it exits non-zero above +0.05. Change the
// hand-off only with its figures.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "link/hid_device.h"

namespace vantrel {

// How long a call to a device waits for its transfer before it counts as failed.
inline constexpr std::chrono::milliseconds kTransferWait{50};

class BoundedHidDevice final : public HidDevice {
  public:
    struct Worker;

    explicit BoundedHidDevice(std::shared_ptr<HidDevice> inner,
                              std::chrono::milliseconds wait = kTransferWait);
    ~BoundedHidDevice() override;
    BoundedHidDevice(const BoundedHidDevice&) = delete;
    BoundedHidDevice& operator=(const BoundedHidDevice&) = delete;

    // The inner device's IDs, read on the caller's thread: they are known without any I/O.
    std::uint16_t vendorId() const override { return m_vendorId; }
    std::uint16_t productId() const override { return m_productId; }
    std::string serialNumber() const override { return m_serialNumber; }

    // Kept once fetched in time (as the inner device keeps them); empty while not obtainable.
    std::string manufacturerString() override;
    std::string productString() override;

    bool openChannel() override;
    void closeChannel() override;
    bool sendFeatureReport(const HidFeatureReport& report) override;
    bool getFeatureReport(HidFeatureReport& report) override;
    bool answering() const override { return m_answering; }

    // On the worker: asks `open` about the inner device (it may read its IDs and strings); when
    // it says yes, fetches both strings and opens the channel. Then calls `done` there, with
    // whether the channel opened. After a yes, the strings and the next openChannel() are
    // answered without waiting.
    void openAhead(std::function<bool(HidDevice&)> open, std::function<void(bool opened)> done);

    // Blocks until the worker has nothing in flight or queued (for tests and shutdown).
    void waitIdle() const;
    // The worker, to wait on after this object is gone (WaitIdleFor): a removed device's close
    // may still be queued there.
    std::weak_ptr<Worker> worker() const { return m_worker; }
    // Waits at most `wait` until `worker` has nothing in flight or queued; true when it has
    // nothing (or is gone), false when the wait ran out.
    static bool WaitIdleFor(const std::weak_ptr<Worker>& worker, std::chrono::milliseconds wait);
    // Calls that did not finish in their wait, since construction.
    std::uint64_t timeouts() const { return m_timeouts; }
    const std::shared_ptr<HidDevice>& inner() const { return m_inner; }

    struct Call;

  private:
    using Job = std::function<void(HidDevice&, Call&)>;
    // Runs `job` on the worker and waits for it. Null when a timed-out call is still in flight
    // (the job is not queued) or when the job did not finish in time; else the finished call.
    std::shared_ptr<Call> run(Job job);
    std::optional<std::string> fetchString(bool manufacturer);
    void bindToCallersProcessor();

    std::shared_ptr<HidDevice> m_inner;
    std::shared_ptr<Worker> m_worker;
    std::thread m_thread;
    std::chrono::milliseconds m_wait;
    std::uint16_t m_vendorId;
    std::uint16_t m_productId;
    std::string m_serialNumber;
    std::optional<std::string> m_manufacturer;
    std::optional<std::string> m_product;
    bool m_answering = true;
    int m_cpu = -1;  // the caller's processor the worker was last bound to, -1: none yet
    std::uint64_t m_timeouts = 0;
};

// Waits until the worker of every destroyed BoundedHidDevice has ended (each ends once its stuck
// call, if any, returns). Call it after the program's devices are gone and its files closed.
void JoinDeviceWorkers();

}  // namespace vantrel
