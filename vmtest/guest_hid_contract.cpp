/*
 * Runs a GoogleTest suite inside the guest process against hidraw nodes that an emulator makes the
 * kernel create. Each rig plugs one logger, finds its node by comparing the sysfs listing before
 * and after, and builds the device under test from what libudev reports; its destructor unplugs
 * the logger again. The rigs reach the bench through a file-wide pointer, which must be set before
 * the tests run. After the run, the entry point turns the GoogleTest result into one check and
 * waits until neither nodes nor queued udev events remain.
 */
#include "vmtest/guest_hid_contract.h"

#include <libudev.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "link/bounded_hid_device.h"
#include "link/contract/hid_device_contract.h"
#include "sim/sim_instrument.h"

namespace vantrel::vmtest {
namespace {

// Set only while RunHidDeviceContract runs: the rig factories handed to GoogleTest take no
// arguments, so the bench has to reach them this way.
GuestBench* g_bench = nullptr;
// Numbers the rigs across the whole run, so names go C1, C2, ... and no emulator name is used
// twice.
int g_plugs = 0;

// An unreadable or absent directory gives an empty set, the same as no nodes.
std::set<std::string> HidrawNames() {
    std::set<std::string> names;
    if (DIR* dir = opendir("/sys/class/hidraw")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                names.insert(entry->d_name);
            }
        }
        closedir(dir);
    }
    return names;
}

// stat follows links, so a class entry whose target has gone counts as absent; so does a path that
// fails for another reason.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// What libudev knows of /sys/class/hidraw/NAME, as the service learns it.
std::optional<hid::HidNodeInfo> InfoOf(const std::string& name) {
    // A fresh context for each call; the result is empty when libudev has no such node, which lets
    // the caller poll with it.
    udev* context = udev_new();
    if (context == nullptr) {
        return std::nullopt;
    }
    std::optional<hid::HidNodeInfo> info;
    if (udev_device* node =
            udev_device_new_from_subsystem_sysname(context, "hidraw", name.c_str())) {
        info = hid::NodeInfoOf(node);
        udev_device_unref(node);
    }
    udev_unref(context);
    return info;
}

class HidrawRig : public contract::HidDeviceRig {
  public:
    explicit HidrawRig(bool bounded) : m_name("C" + std::to_string(++g_plugs)) {
        // Must be taken before the plug: with hidraw0 listed here and hidraw0 and hidraw1
        // afterwards, hidraw1 is the rig's node. This relies on nothing else being plugged in
        // meanwhile.
        const std::set<std::string> before = HidrawNames();
        std::string node;
        const auto newNode = [&] {
            for (const std::string& n : HidrawNames()) {
                if (before.count(n) == 0) {
                    node = n;
                    return true;
                }
            }
            return false;
        };
        // A refused plug skips the wait for a node, which would otherwise run to its full bound.
        const bool arrived = g_bench->plug(m_name, "logger") && PumpUntil(newNode, kArrivalMs);
        std::optional<hid::HidNodeInfo> info;
        if (arrived) {
            m_sysfs = "/sys/class/hidraw/" + node;
            // The devnode appears once devtmpfs has it; the hid parent's HID_ID is there first.
            PumpUntil(
                [&] {
                    info = InfoOf(node);
                    return info && Exists(info->devnode);
                },
                kArrivalMs);
        }
        if (!info) {
            // A constructor can't return a failure, so it is recorded here and the empty info
            // still gives device() an object to refer to.
            ADD_FAILURE() << m_name << ": no hidraw node came";
            info = hid::HidNodeInfo{};
        }
        m_real = std::make_shared<hid::HidapiDevice>(*info);
        if (bounded) {
            m_bounded = std::make_shared<BoundedHidDevice>(m_real, kGuestTransferWait);
        }
    }
    ~HidrawRig() override {
        // Needed even if the case has already unplugged: unplug() is then skipped, and the worker
        // may have been given work since.
        if (m_bounded) {
            m_bounded->waitIdle();
        }
        if (!m_unplugged) {
            unplug();
        }
    }

    HidDevice& device() override {
        return m_bounded ? static_cast<HidDevice&>(*m_bounded) : *m_real;
    }
    contract::ExpectedIdentity expected() const override {
        const sim::DeviceIdentity genuine = sim::DeviceIdentity::genuine(InstrumentKind::Logger);
        return {genuine.vendorId, genuine.productId, genuine.manufacturer, genuine.product};
    }
    // The uhid device destroyed, and its node gone from sysfs.
    void unplug() override {
        // Set before the attempt, so that the destructor doesn't repeat an unplug that failed.
        m_unplugged = true;
        if (m_bounded) {
            m_bounded->waitIdle();
        }
        // An empty m_sysfs means that no node ever came, so there is none to wait for.
        const bool gone =
            g_bench->unplug(m_name) &&
            PumpUntil([&] { return m_sysfs.empty() || !Exists(m_sysfs); }, kArrivalMs);
        if (!gone) {
            ADD_FAILURE() << m_name << ": the node stayed";
        }
    }
    bool throwAtNextTransfer() override { return false; }  // HidapiDevice never throws
    bool stallNextTransfer() override { return false; }    // the uhid emulator never wedges
    const hid::HidNodeInfo& info() const { return m_real->info(); }

  private:
    std::string m_name;
    std::string m_sysfs;
    std::shared_ptr<hid::HidapiDevice> m_real;
    // Null in the plain rig; otherwise it wraps m_real, and device() hands out the wrapper.
    std::shared_ptr<BoundedHidDevice> m_bounded;
    bool m_unplugged = false;
};

INSTANTIATE_HID_DEVICE_CONTRACT(Hidapi, [] { return std::make_unique<HidrawRig>(false); });
INSTANTIATE_HID_DEVICE_CONTRACT(BoundedHidapi, [] { return std::make_unique<HidrawRig>(true); });

// Opens of real nodes and refused ones at once, each on a worker of its own, as at start with
// several instruments present (hidapi's global state, app/hid/hidapi_globals.h): accepted opens
// open, refused ones fail, every round.
TEST(ConcurrentHidrawOpens, AcceptedAndRefusedOpensAtOnceEachGetTheirAnswer) {
    constexpr int kRounds = 20;
    // Kept to the end of the test, since destroying a rig unplugs its node.
    std::vector<std::unique_ptr<HidrawRig>> plugged;
    plugged.reserve(3);
    for (int i = 0; i < 3; ++i) {
        plugged.push_back(std::make_unique<HidrawRig>(false));
    }
    std::vector<hid::HidNodeInfo> nodes;
    nodes.reserve(6);
    for (const auto& rig : plugged) {
        nodes.push_back(rig->info());
    }
    for (int i = 0; i < 3; ++i) {
        // A copy of an accepted node's info, so that only the path makes the open fail. The order
        // matters below: indexes 0 to 2 are real, 3 to 5 refused.
        hid::HidNodeInfo refused = nodes.front();
        refused.devnode = "/dev/hidraw-gone-" + std::to_string(i);  // ENOENT
        nodes.push_back(refused);
    }
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::shared_ptr<BoundedHidDevice>> devices;
        devices.reserve(nodes.size());
        for (const hid::HidNodeInfo& node : nodes) {
            devices.push_back(std::make_shared<BoundedHidDevice>(
                std::make_shared<hid::HidapiDevice>(node), kGuestTransferWait));
        }
        // A barrier for the six workers: each takes one off and spins until the count is 0, so no
        // open goes ahead before all are ready. Two of these callbacks on one thread would never
        // get past it.
        std::atomic<int> waiting{static_cast<int>(devices.size())};
        std::atomic<int> done{0};
        // -1 marks an open without an answer. Each worker writes its own element and then raises
        // done, so the elements can be read once done reaches 6.
        std::vector<int> opened(devices.size(), -1);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            devices[i]->openAhead(
                [&waiting](HidDevice&) {
                    waiting.fetch_sub(1);
                    while (waiting.load() > 0) {
                        std::this_thread::yield();
                    }
                    return true;
                },
                [&opened, &done, i](bool open) {
                    opened[i] = open ? 1 : 0;
                    done.fetch_add(1);
                });
        }
        ASSERT_TRUE(
            PumpUntil([&] { return done.load() == static_cast<int>(devices.size()); }, kArrivalMs))
            << "round " << round;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            EXPECT_EQ(opened[i], i < 3 ? 1 : 0) << nodes[i].devnode << ", round " << round;
            devices[i]->closeChannel();
            // Lets the worker finish before the next round opens the same nodes.
            devices[i]->waitIdle();
        }
    }
}

}  // namespace

void RunHidDeviceContract(GuestBench& bench) {
    g_bench = &bench;
    // GoogleTest gets a made-up command line, so the guest's own arguments don't reach it.
    int argc = 1;
    char name[] = "vantrel-vmtest-guest";
    char* argv[] = {name, nullptr};
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    const int cases = ::testing::UnitTest::GetInstance()->successful_test_count();
    // The count is checked too, because a run whose cases were filtered out or skipped can still
    // return 0. The 13 are the concurrent-open case and twelve from the two contract
    // instantiations.
    Check(failed == 0 && cases == 13,
          "the HidDevice contract passes on HidapiDevice and a BoundedHidDevice over it, and "
          "accepted and refused opens at once get their answers (" +
              std::to_string(cases) + " of 13 cases)");
    Check(HidrawNodes() == 0, "no node of the contract's loggers is left");
    // A udev daemon re-broadcasts each event once its rules ran, seconds later on the emulated
    // machine: wait until it has done so for the contract's nodes, so that the service, whose
    // monitor starts listening only after this, never hears of them.
    udev* context = udev_new();
    udev_queue* queue = context != nullptr ? udev_queue_new(context) : nullptr;
    if (queue != nullptr) {
        Check(PumpUntil(
                  [queue] {
                      // Without a daemon the first condition holds at once; with one, the wait
                      // lasts until its queue is empty.
                      return udev_queue_get_udev_is_active(queue) == 0 ||
                             udev_queue_get_queue_is_empty(queue) != 0;
                  },
                  kArrivalMs),
              "the udev daemon, if one runs, has handled the contract's events");
        udev_queue_unref(queue);
    }
    if (context != nullptr) {
        udev_unref(context);
    }
    g_bench = nullptr;
}

}  // namespace vantrel::vmtest
