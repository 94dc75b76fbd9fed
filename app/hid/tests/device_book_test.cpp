/*
 * Drives a DeviceBook with fake devices and checks when its arrival and removal handlers run and
 * which objects they receive. The fixture's handlers append to vectors, and the factory from
 * maker() counts its runs, so a test adds and removes keys and then compares what was recorded.
 * The fakes arrive with their channel open, which lets a test see whether a removal closes it.
 */
#include "app/hid/device_book.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/fake_hid_device.h"

namespace vantrel::hid {
namespace {

class DeviceBookTest : public testing::Test {
  protected:
    void SetUp() override {
        book.setArrivalHandler([this](const BookedNode& node) {
            arrived.push_back(node.device);
            arrivedInfo.push_back(node.info.devnode);
        });
        book.setRemovalHandler([this](const std::shared_ptr<HidDevice>& d) {
            removed.push_back(d);
            // The handler runs before the book closes the channel, as discovery expects.
            channelOpenDuringRemoval.push_back(static_cast<FakeHidDevice&>(*d).channelOpen);
        });
    }

    // A factory that counts its runs and makes an opened fake device.
    DeviceBook::Factory maker() {
        // The count also numbers the node: the first run gives /dev/hidraw1, the second
        // /dev/hidraw2, and tests compare against these names.
        return [this]() -> BookedNode {
            ++made;
            auto device = std::make_shared<FakeHidDevice>("Vantrel", "QXLogger");
            device->openChannel();
            BookedNode node;
            node.device = device;
            node.info.devnode = "/dev/hidraw" + std::to_string(made);
            return node;
        };
    }

    DeviceBook book;
    // Holding the pointers here keeps a fake alive after the book has let go of it, so its state
    // can still be inspected.
    std::vector<std::shared_ptr<HidDevice>> arrived, removed;
    std::vector<std::string> arrivedInfo;
    std::vector<bool> channelOpenDuringRemoval;
    int made = 0;
};

TEST_F(DeviceBookTest, ANodeSeenTwiceArrivesOnce) {
    book.nodeAdded("/sys/a", maker());
    book.nodeAdded("/sys/a", maker());
    // The second call must not even run the factory.
    EXPECT_EQ(made, 1);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(book.find("/sys/a"), arrived[0]);
    EXPECT_EQ(arrivedInfo, std::vector<std::string>{"/dev/hidraw1"}) << "the node's info with it";
}

TEST_F(DeviceBookTest, RemovalHandsBackTheObjectOfTheArrivalAndThenClosesIt) {
    book.nodeAdded("/sys/a", maker());
    book.nodeAdded("/sys/b", maker());
    book.nodeRemoved("/sys/a");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], arrived[0]);
    EXPECT_TRUE(channelOpenDuringRemoval[0]);
    EXPECT_FALSE(static_cast<FakeHidDevice&>(*arrived[0]).channelOpen);
    EXPECT_TRUE(static_cast<FakeHidDevice&>(*arrived[1]).channelOpen);
    EXPECT_EQ(book.find("/sys/a"), nullptr);
    EXPECT_EQ(book.size(), 1u);
}

// The node of a device present is found from the object itself (the command line's list), and
// is gone with the removal.
TEST_F(DeviceBookTest, TheEntryOfADeviceIsFoundUntilItsRemoval) {
    book.nodeAdded("/sys/a", maker());
    book.nodeAdded("/sys/b", maker());
    const BookedNode* b = book.entryOf(*arrived[1]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->info.devnode, "/dev/hidraw2");
    // Carries the same strings as the booked fakes, so a lookup by name instead of by object would
    // fail here.
    const FakeHidDevice stranger("Vantrel", "QXLogger");
    EXPECT_EQ(book.entryOf(stranger), nullptr);
    const std::shared_ptr<HidDevice> a = arrived[0];
    book.nodeRemoved("/sys/a");
    EXPECT_EQ(book.entryOf(*a), nullptr);
}

TEST_F(DeviceBookTest, UnknownRemovalIsIgnored) {
    book.nodeAdded("/sys/a", maker());
    book.nodeRemoved("/sys/b");
    book.nodeRemoved("/sys/a");
    book.nodeRemoved("/sys/a");  // already gone
    // Three removals were asked for, but only the one whose key was booked at that moment is
    // reported.
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(book.size(), 0u);
}

TEST_F(DeviceBookTest, ANodeWithoutObjectIsNeitherReportedNorRemembered) {
    // An empty BookedNode has a null device: the factory ran but had no object to give.
    book.nodeAdded("/sys/a", [] { return BookedNode{}; });
    book.nodeRemoved("/sys/a");
    EXPECT_TRUE(arrived.empty());
    EXPECT_TRUE(removed.empty());
    // A later look at the node, once it can be described, reports it.
    book.nodeAdded("/sys/a", maker());
    EXPECT_EQ(arrived.size(), 1u);
}

TEST_F(DeviceBookTest, AKeyThatComesBackGetsANewObject) {
    book.nodeAdded("/sys/a", maker());
    book.nodeRemoved("/sys/a");
    book.nodeAdded("/sys/a", maker());
    ASSERT_EQ(arrived.size(), 2u);
    // `arrived` still owns the first object, so the second can't reuse its address and comparing
    // the pointers is sound.
    EXPECT_NE(arrived[0], arrived[1]);
}

TEST_F(DeviceBookTest, AFailingCloseAfterRemovalIsSwallowed) {
    book.nodeAdded("/sys/a", maker());
    // Set after the arrival, so the close that nodeRemoved makes is the one affected; the removal
    // must still be reported.
    static_cast<FakeHidDevice&>(*arrived[0]).throwOnClose = true;
    EXPECT_NO_THROW(book.nodeRemoved("/sys/a"));
    EXPECT_EQ(removed.size(), 1u);
}

}  // namespace
}  // namespace vantrel::hid
