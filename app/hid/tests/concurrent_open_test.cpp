// Opens on several device workers at once, as the start-up enumeration does with every
// instrument present. hidapi keeps one process-wide error string that hid_init (inside every
// hid_open_path) frees and replaces, and that a refused open replaces again; unserialised, a few
// refusals at once free it twice. Each round opens every node on a worker of its own (the
// program's BoundedHidDevice over HidapiDevice), all released together.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/hid/access_watch.h"
#include "app/hid/hidapi_device.h"
#include "link/bounded_hid_device.h"

namespace vantrel::hid {
namespace {

constexpr int kRounds = 60;
constexpr int kCopies = 3;  // workers per kind of node in each round

// How the real kernel refuses each node: a sysfs attribute without write permission refuses a
// read-write open with EACCES whoever asks (root included). Nodes that open are in the VM tests,
// where real hidraw nodes exist (vmtest/guest_test.cpp).
struct NodeCase {
    const char* devnode;
    int error;  // the open's errno
};

const NodeCase kNodes[] = {
    {"/nonexistent/vantrel/hidraw97", ENOENT},  // unplugged just now
    {"/sys/kernel/uevent_seqnum", EACCES},      // no udev rule yet
    {"/tmp", EISDIR},                           // any other reason
};

HidNodeInfo InfoOf(const NodeCase& node, int index) {
    HidNodeInfo info;
    info.syspath = "/sys/devices/virtual/test/hidraw/hidraw" + std::to_string(index);
    info.devnode = node.devnode;
    info.ids = {3, 0x20A0, 0x4173};
    info.usbParent = true;  // the strings take an open of their own, as below a USB device
    info.hidName = "Vantrel Instruments QXLogger";
    return info;
}

TEST(ConcurrentOpen, RefusedOpensOnManyWorkersAtOnceAreEachReportedOnce) {
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::shared_ptr<HidapiDevice>> nodes;
        std::vector<std::shared_ptr<BoundedHidDevice>> devices;
        std::vector<const NodeCase*> cases;
        for (int copy = 0; copy < kCopies; ++copy) {
            for (const NodeCase& node : kNodes) {
                nodes.push_back(
                    std::make_shared<HidapiDevice>(InfoOf(node, static_cast<int>(nodes.size()))));
                devices.push_back(
                    std::make_shared<BoundedHidDevice>(nodes.back(), std::chrono::seconds(5)));
                cases.push_back(&node);
            }
        }
        // Every worker waits at the gate, then fetches the strings and opens, as the controller's
        // openAhead does; its answer lands in its own slot.
        std::atomic<int> waiting{static_cast<int>(devices.size())};
        std::vector<int> opened(devices.size(), -1);
        std::atomic<int> done{0};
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
        // `done` runs on the worker after the call is off its books: waitIdle is not enough.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (done.load() < static_cast<int>(devices.size()) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(done.load(), static_cast<int>(devices.size())) << "round " << round;

        // The refusals as the controller hands them on, each node's reason as the kernel gave it.
        AccessWatch watch;
        std::vector<std::string> told;
        watch.setHandler([&told](const std::string& devnode, int) { told.push_back(devnode); });
        for (std::size_t i = 0; i < devices.size(); ++i) {
            ASSERT_EQ(opened[i], 0) << cases[i]->devnode;
            ASSERT_EQ(nodes[i]->lastOpenError(), cases[i]->error) << cases[i]->devnode;
            EXPECT_EQ(devices[i]->productString(), "") << cases[i]->devnode;
            watch.refusalFound(InfoOf(*cases[i], static_cast<int>(i)), nodes[i]->lastOpenError());
        }
        // One node refuses access, seen by kCopies workers: the user is told once.
        ASSERT_EQ(told, std::vector<std::string>{"/sys/kernel/uevent_seqnum"}) << "round " << round;
    }
}

}  // namespace
}  // namespace vantrel::hid
