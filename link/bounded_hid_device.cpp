#include "link/bounded_hid_device.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

// Sleeping and waking on a 32-bit word (a Linux futex), the cheapest way for one thread to wait
// for another: a wake-up is one system call and a wait one (a pipe took a write, a poll and a
// read). A wait returns when the word no longer holds `expected`, when woken, or when `timeout`
// (relative, on the monotonic clock) has run out; which of them is for the caller to look at.
using FutexWord = std::atomic<std::uint32_t>;
static_assert(sizeof(FutexWord) == sizeof(std::uint32_t) && FutexWord::is_always_lock_free);

void futexWait(FutexWord& word, std::uint32_t expected, const timespec* timeout) {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected,
              timeout, nullptr, 0);
}

void futexWake(FutexWord& word) {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr,
              nullptr, 0);
}

}  // namespace

// One call handed to the worker. Its buffers live here, not on the caller's stack, because a call
// that timed out still runs (and writes) after its caller has gone on.
struct BoundedHidDevice::Call {
    Job job;
    std::function<void()> then;  // run on the worker after the call is marked finished
    // kRunning, kAsleep once the caller sleeps on it, kEnded once the call ended: ended by the
    // worker under the worker's mutex, after the results; read without the mutex by the caller.
    FutexWord finished{kRunning};
    static constexpr std::uint32_t kRunning = 0, kEnded = 1, kAsleep = 2;
    bool abandoned = false;  // its caller stopped waiting
    bool wanted = false;     // a caller waits for it: the worker wakes it
    bool result = false;
    std::exception_ptr error;
    HidFeatureReport buffer{};
    std::string text;
};

// What the caller and the worker share; every field under `mutex`.
struct BoundedHidDevice::Worker {
    std::mutex mutex;
    FutexWord queued{0};               // changes when a call is queued or stop is set
    std::condition_variable finished;  // a call finished (for waitIdle)
    std::size_t parked = 0;            // threads in waitIdle
    std::deque<std::shared_ptr<Call>> queue;
    std::size_t busy = 0;   // calls queued or running
    std::size_t stuck = 0;  // abandoned calls not finished yet
    bool stop = false;
    bool ended = false;  // the thread has left its loop and dropped the device
    std::shared_ptr<HidDevice> device;
    // Results of openAhead(), taken by the caller.
    std::optional<bool> openedAhead;
    std::optional<std::string> manufacturer;
    std::optional<std::string> product;

    // With the mutex held: queues a call for the loop. The caller wakes the loop afterwards.
    void push(std::shared_ptr<Call> call) {
        queue.push_back(std::move(call));
        ++busy;
        queued.fetch_add(1, std::memory_order_relaxed);
    }
    void wakeLoop() { futexWake(queued); }

    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            while (!stop && queue.empty()) {
                // Read under the mutex: a call queued after this changes the word, so the wait
                // below cannot miss it.
                const std::uint32_t seen = queued.load(std::memory_order_relaxed);
                lock.unlock();
                futexWait(queued, seen, nullptr);
                lock.lock();
            }
            if (queue.empty()) {
                break;
            }
            std::shared_ptr<Call> call = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            try {
                call->job(*device, *call);
            } catch (...) {
                call->error = std::current_exception();
            }
            lock.lock();
            // A caller that is not asleep (the worker took its processor before it could sleep)
            // needs no wake-up.
            const bool asleep =
                call->finished.exchange(Call::kEnded, std::memory_order_release) == Call::kAsleep;
            --busy;
            if (call->abandoned) {
                --stuck;
            }
            if (parked > 0) {
                finished.notify_all();
            }
            const bool reply = asleep && call->wanted && !call->abandoned;
            lock.unlock();
            if (reply) {
                futexWake(call->finished);  // the worker still holds the call: the word lives
            }
            if (call->then) {
                call->then();
            }
            lock.lock();
        }
        std::shared_ptr<HidDevice> last = std::move(device);
        lock.unlock();
        last.reset();  // the device's own destructor (a close) runs here, not on the caller
        lock.lock();
        ended = true;
    }
};

namespace {

// Threads of destroyed devices, joined once they ended, all of them by JoinDeviceWorkers() and
// at the latest when the process exits.
class RetiredWorkers {
  public:
    ~RetiredWorkers() { joinAll(); }

    void add(std::thread thread, std::function<bool()> ended) {
        std::vector<Entry> done;
        {
            std::lock_guard lock(m_mutex);
            std::erase_if(m_entries, [&done](Entry& e) {
                if (!e.ended()) {
                    return false;
                }
                done.push_back(std::move(e));
                return true;
            });
            m_entries.push_back({std::move(thread), std::move(ended)});
        }
        for (Entry& e : done) {
            e.thread.join();  // it has left its loop: returns at once
        }
    }

    void joinAll() {
        std::vector<Entry> all;
        {
            std::lock_guard lock(m_mutex);
            all.swap(m_entries);
        }
        for (Entry& e : all) {
            e.thread.join();
        }
    }

  private:
    struct Entry {
        std::thread thread;
        std::function<bool()> ended;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

RetiredWorkers& retiredWorkers() {
    static RetiredWorkers workers;
    return workers;
}

}  // namespace

BoundedHidDevice::BoundedHidDevice(std::shared_ptr<HidDevice> inner, std::chrono::milliseconds wait)
    : m_inner(std::move(inner)),
      m_worker(std::make_shared<Worker>()),
      m_wait(wait),
      m_vendorId(m_inner->vendorId()),
      m_productId(m_inner->productId()),
      m_serialNumber(m_inner->serialNumber()) {
    retiredWorkers();  // constructed before any worker, so destroyed after all of them
    m_worker->device = m_inner;
    m_thread = std::thread([worker = m_worker] { worker->loop(); });
}

BoundedHidDevice::~BoundedHidDevice() {
    m_inner.reset();  // the worker holds the last reference and drops it
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stop = true;
        m_worker->queued.fetch_add(1, std::memory_order_relaxed);
    }
    m_worker->wakeLoop();
    std::shared_ptr<Worker> worker = m_worker;
    retiredWorkers().add(std::move(m_thread), [worker] {
        std::lock_guard lock(worker->mutex);
        return worker->ended;
    });
}

std::shared_ptr<BoundedHidDevice::Call> BoundedHidDevice::run(Job job) {
    Worker& w = *m_worker;
    auto call = std::make_shared<Call>();
    call->job = std::move(job);
    call->wanted = true;
    {
        std::lock_guard lock(w.mutex);
        if (w.stuck > 0) {
            m_answering = false;
            return nullptr;
        }
        w.push(call);
    }
    bindToCallersProcessor();
    w.wakeLoop();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + m_wait;
    for (std::uint32_t state = call->finished.load(std::memory_order_acquire);
         state != Call::kEnded; state = call->finished.load(std::memory_order_acquire)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        // Asleep is said before sleeping, so that the worker knows to wake the caller.
        if (state == Call::kRunning && !call->finished.compare_exchange_strong(
                                           state, Call::kAsleep, std::memory_order_acquire)) {
            continue;  // it ended meanwhile
        }
        const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000),
                               static_cast<long>(left.count() % 1'000'000'000)};
        futexWait(call->finished, Call::kAsleep, &timeout);
    }
    if (call->finished.load(std::memory_order_acquire) != Call::kEnded) {
        std::lock_guard lock(w.mutex);
        if (call->finished.load(std::memory_order_relaxed) != Call::kEnded) {
            call->abandoned = true;
            ++w.stuck;
            ++m_timeouts;
            m_answering = false;
            return nullptr;
        }
    }
    m_answering = true;
    return call;
}

void BoundedHidDevice::bindToCallersProcessor() {
    // The caller sleeps while its call runs, so the worker can take the processor the caller
    // leaves: both wake-ups of a hand-off then stay on one processor, with no interrupt to wake
    // another one (the dearest part of a hand-off, in a virtual machine most of all). Rebound
    // only when the caller has moved; sched_getcpu() costs no system call.
    const int cpu = ::sched_getcpu();
    if (cpu < 0 || cpu == m_cpu) {
        return;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    // Not bound (a processor set that forbids it) costs only speed; asked again once the caller
    // has moved.
    ::pthread_setaffinity_np(m_thread.native_handle(), sizeof set, &set);
    m_cpu = cpu;
}

std::optional<std::string> BoundedHidDevice::fetchString(bool manufacturer) {
    {
        std::lock_guard lock(m_worker->mutex);
        std::optional<std::string>& ahead =
            manufacturer ? m_worker->manufacturer : m_worker->product;
        if (ahead) {
            return std::exchange(ahead, std::nullopt);
        }
    }
    std::shared_ptr<Call> call = run([manufacturer](HidDevice& d, Call& c) {
        c.text = manufacturer ? d.manufacturerString() : d.productString();
    });
    if (!call || call->error) {
        return std::nullopt;
    }
    return call->text;
}

std::string BoundedHidDevice::manufacturerString() {
    if (!m_manufacturer) {
        m_manufacturer = fetchString(true);
    }
    return m_manufacturer.value_or(std::string{});
}

std::string BoundedHidDevice::productString() {
    if (!m_product) {
        m_product = fetchString(false);
    }
    return m_product.value_or(std::string{});
}

bool BoundedHidDevice::openChannel() {
    {
        std::lock_guard lock(m_worker->mutex);
        if (m_worker->openedAhead) {
            return *std::exchange(m_worker->openedAhead, std::nullopt);
        }
    }
    std::shared_ptr<Call> call = run([](HidDevice& d, Call& c) { c.result = d.openChannel(); });
    if (!call) {
        return false;
    }
    if (call->error) {
        std::rethrow_exception(call->error);
    }
    return call->result;
}

void BoundedHidDevice::closeChannel() {
    Worker& w = *m_worker;
    auto call = std::make_shared<Call>();
    call->job = [](HidDevice& d, Call&) { d.closeChannel(); };
    {
        std::lock_guard lock(w.mutex);
        w.openedAhead.reset();
        w.push(std::move(call));
    }
    w.wakeLoop();
}

bool BoundedHidDevice::sendFeatureReport(const HidFeatureReport& report) {
    std::shared_ptr<Call> call =
        run([report](HidDevice& d, Call& c) { c.result = d.sendFeatureReport(report); });
    if (!call) {
        return false;
    }
    if (call->error) {
        std::rethrow_exception(call->error);
    }
    return call->result;
}

bool BoundedHidDevice::getFeatureReport(HidFeatureReport& report) {
    std::shared_ptr<Call> call = run([report](HidDevice& d, Call& c) {
        c.buffer = report;
        c.result = d.getFeatureReport(c.buffer);
    });
    if (!call) {
        return false;
    }
    // What the device left in the buffer is the caller's, success or not, as on a direct call.
    report = call->buffer;
    if (call->error) {
        std::rethrow_exception(call->error);
    }
    return call->result;
}

void BoundedHidDevice::openAhead(std::function<bool(HidDevice&)> open,
                                 std::function<void(bool opened)> done) {
    Worker& w = *m_worker;
    auto call = std::make_shared<Call>();
    call->job = [open = std::move(open), worker = m_worker](HidDevice& d, Call& c) {
        bool wanted = false;
        try {
            wanted = open(d);
        } catch (...) {
            wanted = false;
        }
        if (!wanted) {
            return;
        }
        std::string manufacturer;
        std::string product;
        bool opened = false;
        try {
            manufacturer = d.manufacturerString();
            product = d.productString();
            opened = d.openChannel();
        } catch (...) {
            opened = false;
        }
        c.result = opened;
        std::lock_guard lock(worker->mutex);
        worker->manufacturer = std::move(manufacturer);
        worker->product = std::move(product);
        worker->openedAhead = opened;
    };
    call->then = [done = std::move(done), c = call.get()] { done(c->result); };
    {
        std::lock_guard lock(w.mutex);
        w.push(std::move(call));
    }
    w.wakeLoop();
}

void BoundedHidDevice::waitIdle() const {
    Worker& w = *m_worker;
    std::unique_lock lock(w.mutex);
    ++w.parked;
    w.finished.wait(lock, [&w] { return w.busy == 0; });
    --w.parked;
}

bool BoundedHidDevice::WaitIdleFor(const std::weak_ptr<Worker>& worker,
                                   std::chrono::milliseconds wait) {
    const std::shared_ptr<Worker> held = worker.lock();
    if (!held) {
        return true;
    }
    Worker& w = *held;
    std::unique_lock lock(w.mutex);
    ++w.parked;
    const bool idle = w.finished.wait_for(lock, wait, [&w] { return w.busy == 0; });
    --w.parked;
    return idle;
}

void JoinDeviceWorkers() {
    retiredWorkers().joinAll();
}

}  // namespace vantrel
