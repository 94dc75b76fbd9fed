// The time the simulated instruments run on: milliseconds since an arbitrary start. Signals,
// noise and peak windows are computed from it alone, so a manual clock makes every answer of
// a model reproducible, and a steady clock makes the demo follow real time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vantrel::sim {

class SimClock {
  public:
    virtual ~SimClock() = default;
    // Milliseconds; never decreases.
    virtual std::int64_t milliseconds() const = 0;
};

// Moved by hand: tests set or advance it between transfers. It may be read on a device worker
// while the test's thread moves it.
class ManualClock : public SimClock {
  public:
    explicit ManualClock(std::int64_t startMs = 0) : m_ms(startMs) {}
    std::int64_t milliseconds() const override { return m_ms.load(std::memory_order_relaxed); }
    void set(std::int64_t ms) { m_ms.store(ms, std::memory_order_relaxed); }
    void advance(std::int64_t ms) { m_ms.fetch_add(ms, std::memory_order_relaxed); }

  private:
    std::atomic<std::int64_t> m_ms;
};

// Real time from std::chrono::steady_clock, 0 at construction.
class SteadyClock : public SimClock {
  public:
    SteadyClock() : m_start(std::chrono::steady_clock::now()) {}
    std::int64_t milliseconds() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - m_start)
            .count();
    }

  private:
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace vantrel::sim
