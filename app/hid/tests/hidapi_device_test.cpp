// What a HidapiDevice does without a node to talk to: no hidraw device exists where these run.
#include "app/hid/hidapi_device.h"

#include <gtest/gtest.h>

namespace vantrel::hid {
namespace {

HidNodeInfo Node(bool usbParent, std::string hidName) {
    HidNodeInfo info;
    info.syspath = "/sys/devices/virtual/none/hidraw/hidraw99";
    info.devnode = "/nonexistent/hidraw99";
    info.ids = {3, 0x20A0, 0x4173};
    info.usbParent = usbParent;
    info.hidName = std::move(hidName);
    return info;
}

TEST(HidapiDevice, TransfersOnAClosedChannelAreFalseAndLeaveTheBufferAlone) {
    HidapiDevice device(Node(true, "Vantrel QXLogger"));
    HidFeatureReport report{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const HidFeatureReport before = report;
    EXPECT_FALSE(device.sendFeatureReport(report));
    EXPECT_FALSE(device.getFeatureReport(report));
    EXPECT_EQ(report, before);
}

TEST(HidapiDevice, ANodeThatCannotBeOpenedGivesNoChannelAndClosingIsHarmless) {
    HidapiDevice device(Node(true, ""));
    EXPECT_FALSE(device.openChannel());
    EXPECT_FALSE(device.channelOpen());
    device.closeChannel();
    device.closeChannel();
    HidFeatureReport report{};
    EXPECT_FALSE(device.getFeatureReport(report));
}

TEST(HidapiDevice, IdsComeFromEnumeration) {
    HidapiDevice device(Node(true, ""));
    EXPECT_EQ(device.vendorId(), 0x20A0);
    EXPECT_EQ(device.productId(), 0x4173);
}

TEST(HidapiDevice, WithoutUsbParentTheStringsComeFromTheHidName) {
    HidapiDevice device(Node(false, "Vantrel Instruments QXFrequencyMeter"));
    EXPECT_EQ(device.manufacturerString(), "Vantrel Instruments");
    EXPECT_EQ(device.productString(), "QXFrequencyMeter");
}

TEST(HidapiDevice, BelowUsbTheHidNameIsNotUsedAndUnobtainableStringsStayEmpty) {
    // The USB string descriptors can't be read from a node that doesn't exist; the HID_NAME,
    // though present, is no substitute for them.
    HidapiDevice device(Node(true, "Vantrel Instruments QXLogger"));
    EXPECT_EQ(device.productString(), "");
    EXPECT_EQ(device.manufacturerString(), "");
}

}  // namespace
}  // namespace vantrel::hid
