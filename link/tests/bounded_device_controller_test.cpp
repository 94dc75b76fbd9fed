#include "link/bounded_device_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// One device that comes and goes, as the simulated bench hands over the same device on every
// plug. Its close blocks while the gate is shut; it notes the order of opens and closes.
class ReturningDevice : public HidDevice {
  public:
    std::uint16_t vendorId() const override { return 0x20A0; }
    std::uint16_t productId() const override { return 0x4173; }
    std::string manufacturerString() override { return "maker"; }
    std::string productString() override { return "product"; }
    bool openChannel() override {
        {
            std::lock_guard lock(m_mutex);
            m_events.emplace_back("open");
        }
        m_changed.notify_all();
        return true;
    }
    void closeChannel() override {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_shut; });
            m_events.emplace_back("close");
        }
        m_changed.notify_all();
    }
    bool sendFeatureReport(const HidFeatureReport&) override { return true; }
    bool getFeatureReport(HidFeatureReport&) override { return true; }

    void setShut(bool shut) {
        {
            std::lock_guard lock(m_mutex);
            m_shut = shut;
        }
        m_changed.notify_all();
    }
    // What reached the device once `count` calls have (or after three seconds, whatever reached
    // it).
    std::vector<std::string> events(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 3s, [this, count] { return m_events.size() >= count; });
        return m_events;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;  // the gate, or what reached the device
    bool m_shut = false;
    std::vector<std::string> m_events;
};

// The bus under the controller: tells its handlers what the test says.
class ManualBus : public HidDeviceController {
  public:
    void setArrivalHandler(DeviceHandler handler) override { arrival = std::move(handler); }
    void setRemovalHandler(DeviceHandler handler) override { removal = std::move(handler); }
    DeviceHandler arrival;
    DeviceHandler removal;
};

// The program's side: opens what arrives, closes what is removed (the close is queued on the
// removed device's worker and not waited for) and drops it.
struct Program {
    explicit Program(BoundedDeviceController& devices) {
        devices.setArrivalHandler([this](const std::shared_ptr<HidDevice>& d) {
            current = d;
            opened = d->openChannel();
        });
        devices.setRemovalHandler([this](const std::shared_ptr<HidDevice>& d) {
            d->closeChannel();
            current.reset();
        });
    }
    std::shared_ptr<HidDevice> current;
    bool opened = false;
};

struct Case {
    const char* name;
    std::chrono::milliseconds gateOpensAfter;  // the removed device's close ends then
    std::vector<std::string> events;           // what reached the device, in order
    bool waitedTheWholeWait;
};

class Return : public ::testing::TestWithParam<Case> {};

// A device plugged in again while its previous worker still runs the close of its removal is
// opened after that close, not before (the close would shut the new channel); a close that
// outlasts the transfer wait holds the arrival up no longer than that wait.
TEST_P(Return, TheNewOpenComesAfterTheOldClose) {
    const Case c = GetParam();
    // Far beyond a close that ends in 20 ms, even on a loaded machine.
    constexpr auto kWait = 400ms;
    ManualBus bus;
    BoundedDeviceController devices(bus, kWait);
    Program program(devices);
    auto device = std::make_shared<ReturningDevice>();

    bus.arrival(device);
    ASSERT_TRUE(program.opened);
    device->setShut(true);
    bus.removal(device);
    std::thread gate([&] {
        std::this_thread::sleep_for(c.gateOpensAfter);
        device->setShut(false);
    });
    const auto start = std::chrono::steady_clock::now();
    bus.arrival(device);
    const auto held = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(program.opened);
    gate.join();

    // The old worker's close may come after the new open: wait for every call to arrive.
    EXPECT_EQ(device->events(c.events.size()), c.events);
    if (c.waitedTheWholeWait) {
        EXPECT_GE(held, kWait);
    } else {
        EXPECT_LT(held, kWait);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Return,
    ::testing::Values(Case{"CloseEndsWithinTheWait", 20ms, {"open", "close", "open"}, false},
                      Case{"CloseOutlastsTheWait", 1000ms, {"open", "open", "close"}, true}),
    [](const ::testing::TestParamInfo<Case>& p) { return p.param.name; });

}  // namespace
}  // namespace vantrel
