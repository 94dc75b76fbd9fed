/*
 * Drives UsbInstrument with setup packets and compares its answers byte by byte or by size.
 * FakeModel stands behind it and counts what reaches the firmware, which lets the tests tell a
 * request answered or stalled by the USB layer from one the model saw. The tests go from
 * enumeration and descriptors to feature reports, then to the two sources of a stall. The last one
 * checks StringDescriptor() without a device.
 */
#include "usbip/usb_instrument.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel::usbip {
namespace {

using Kind = ControlAnswer::Kind;

// A firmware stand-in: records what it was sent, answers a set report or refuses.
class FakeModel final : public HidDevice {
  public:
    std::uint16_t vendorId() const override { return 0x20A0; }
    std::uint16_t productId() const override { return 0x4173; }
    std::string manufacturerString() override { return {}; }
    std::string productString() override { return {}; }
    bool openChannel() override { return true; }
    void closeChannel() override {}
    bool sendFeatureReport(const HidFeatureReport& report) override {
        // Recorded before the refusal is decided, so a refused report still shows in `sent`;
        // getFeatureReport() counts its calls the same way.
        sent.push_back(report);
        return !refuse;
    }
    bool getFeatureReport(HidFeatureReport& report) override {
        ++gets;
        if (refuse) {
            return false;
        }
        report = answer;
        return true;
    }

    std::vector<HidFeatureReport> sent;
    // The leading 0 is the report ID; the eight bytes after it are what the host is to receive.
    HidFeatureReport answer{0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    bool refuse = false;
    int gets = 0;
};

// The index comes last here so that it can default to 0, unlike in SetupPacket, where it stands
// before the length; the return statement puts them back in order.
usbip::SetupPacket Request(std::uint8_t type, std::uint8_t request, std::uint16_t value,
                           std::uint16_t length, std::uint16_t index = 0) {
    return {type, request, value, index, length};
}

class UsbInstrumentTest : public testing::Test {
  protected:
    // Declared before `usb`, which is built on it and is destroyed first.
    FakeModel model;
    UsbInstrument usb{model, 0x20A0, 0x4173, {"Vantrel Instruments", "QXLogger", "VTL0-0001"}};
};

// The enumeration the kernel ran, request by request, and the answer's size or a stall.
TEST_F(UsbInstrumentTest, AnswersTheKernelsEnumeration) {
    struct Case {
        const char* what;
        usbip::SetupPacket setup;
        Kind kind;
        std::size_t size;
    };
    // For a descriptor request the high byte of wValue is the type and the low byte the index. An
    // answer is the shorter of the descriptor and the length asked: 64 asked of the device
    // descriptor gives 18, and 4 asked of the product string gives 4. A string takes 2 bytes of
    // header and 2 for each character, so the 19 characters of the manufacturer make 40.
    const Case cases[] = {
        {"device descriptor, 64 asked", Request(0x80, 6, 0x0100, 64), Kind::Data, 18},
        {"device descriptor, 18 asked", Request(0x80, 6, 0x0100, 18), Kind::Data, 18},
        {"device qualifier", Request(0x80, 6, 0x0600, 10), Kind::Stall, 0},
        {"configuration head", Request(0x80, 6, 0x0200, 9), Kind::Data, 9},
        {"whole configuration", Request(0x80, 6, 0x0200, 34), Kind::Data, 34},
        {"second configuration", Request(0x80, 6, 0x0201, 9), Kind::Stall, 0},
        {"language list", Request(0x80, 6, 0x0300, 255, 0), Kind::Data, 4},
        {"manufacturer", Request(0x80, 6, 0x0301, 255, 0x0409), Kind::Data, 2 + 2 * 19},
        {"product", Request(0x80, 6, 0x0302, 255, 0x0409), Kind::Data, 2 + 2 * 8},
        {"serial", Request(0x80, 6, 0x0303, 255, 0x0409), Kind::Data, 2 + 2 * 9},
        {"product, cut to 4", Request(0x80, 6, 0x0302, 4, 0x0409), Kind::Data, 4},
        {"no string 4", Request(0x80, 6, 0x0304, 255, 0x0409), Kind::Stall, 0},
        {"set configuration 1", Request(0x00, 9, 1, 0), Kind::Accepted, 0},
        {"set configuration 2", Request(0x00, 9, 2, 0), Kind::Stall, 0},
        {"set idle", Request(0x21, 0x0A, 0, 0), Kind::Accepted, 0},
        {"report descriptor", Request(0x81, 6, 0x2200, 21), Kind::Data, 21},
        {"HID descriptor", Request(0x81, 6, 0x2100, 9), Kind::Data, 9},
        {"report descriptor of interface 1", Request(0x81, 6, 0x2200, 21, 1), Kind::Stall, 0},
        {"get status", Request(0x80, 0, 0, 2), Kind::Data, 2},
        {"vendor request", Request(0xC0, 0x33, 0, 4), Kind::Stall, 0},
    };
    for (const Case& c : cases) {
        const ControlAnswer a = usb.control(c.setup, {});
        EXPECT_EQ(a.kind, c.kind) << c.what;
        EXPECT_EQ(a.data.size(), c.size) << c.what;
        // `report` is filled for feature reports, as "set" or "get", and stays empty for these
        // requests.
        EXPECT_TRUE(a.report.empty()) << c.what;
    }
    EXPECT_EQ(model.gets, 0) << "enumeration asks the firmware nothing";
    EXPECT_TRUE(model.sent.empty());
}

TEST_F(UsbInstrumentTest, DescriptorsNameTheInstrumentAndItsOneInterruptEndpoint) {
    const auto d = usb.deviceDescriptor();
    // Two-byte fields are little-endian: 0xA0, 0x20 is the vendor ID 0x20A0. The 1, 2, 3 near the
    // end are the indexes of the manufacturer, product and serial strings, and the last 1 is the
    // number of configurations.
    EXPECT_EQ(d, (std::vector<std::uint8_t>{18, 1, 0x00, 0x02, 0, 0, 0, 64, 0xA0, 0x20, 0x73, 0x41,
                                            0x00, 0x01, 1, 2, 3, 1}));
    const auto c = usb.configurationDescriptor();
    ASSERT_EQ(c.size(), 34u);
    // 34 is 9 for the configuration, 9 for the interface, 9 for the HID descriptor and 7 for the
    // endpoint, which gives the offsets 9, 18 and 27 used below.
    EXPECT_EQ(c[2], 34);         // wTotalLength
    EXPECT_EQ(c[9 + 5], 3);      // interface class HID
    EXPECT_EQ(c[18 + 1], 0x21);  // HID descriptor
    EXPECT_EQ(c[18 + 7], 21);    // report descriptor length
    // Endpoint 1 IN (0x81), interrupt (3), packets of 8 bytes, interval 10.
    EXPECT_EQ(std::vector<std::uint8_t>(c.begin() + 27, c.end()),
              (std::vector<std::uint8_t>{7, 5, 0x81, 0x03, 8, 0, 10}));
    EXPECT_EQ(UsbInstrument::reportDescriptor().size(), 21u);
    EXPECT_EQ(usb.stringDescriptor(2),
              (std::vector<std::uint8_t>{18, 3, 'Q', 0, 'X', 0, 'L', 0, 'o', 0, 'g', 0, 'g', 0, 'e',
                                         0, 'r', 0}));
}

TEST_F(UsbInstrumentTest, FeatureReportsGoToTheFirmwareWithoutTheReportIdOnTheWire) {
    const std::vector<std::uint8_t> frame = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48};
    // In wValue 0x0300 the 3 means a feature report and the 00 is the report ID. The data stage
    // has 8 bytes; the model gets 9, with the ID put in front.
    ControlAnswer set = usb.control(Request(0x21, 9, 0x0300, 8), frame);
    EXPECT_EQ(set.kind, Kind::Accepted);
    EXPECT_EQ(set.report, "set");
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0], (HidFeatureReport{0, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}));

    ControlAnswer get = usb.control(Request(0xA1, 1, 0x0300, 8), {});
    EXPECT_EQ(get.kind, Kind::Data);
    EXPECT_EQ(get.report, "get");
    EXPECT_EQ(get.data,
              (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));

    // hidraw asks wLength 63 for a 64-byte buffer and 4 for a 5-byte one.
    EXPECT_EQ(usb.control(Request(0xA1, 1, 0x0300, 63), {}).data.size(), 8u);
    // A short request cuts the report from its end, and a long one is not padded.
    EXPECT_EQ(usb.control(Request(0xA1, 1, 0x0300, 4), {}).data,
              (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44}));
}

TEST_F(UsbInstrumentTest, StallsWhatTheFirmwareCantTakeWithoutAskingIt) {
    struct Case {
        const char* what;
        usbip::SetupPacket setup;
        std::vector<std::uint8_t> out;
    };
    const std::vector<std::uint8_t> seven(7, 0x61);
    const std::vector<std::uint8_t> eight(8, 0x51);
    // Each row strays from an accepted request in its length, its report ID, its report type (2 is
    // output, 1 is input) or its interface. The sets with eight bytes have the right size, so only
    // wValue can be what stalls them.
    const Case cases[] = {
        {"set of 7 bytes", Request(0x21, 9, 0x0300, 7), seven},
        {"set of report 0x51", Request(0x21, 9, 0x0351, 8), eight},
        {"set of an output report", Request(0x21, 9, 0x0200, 8), eight},
        {"get of report 1", Request(0xA1, 1, 0x0301, 9), {}},
        {"get of an input report", Request(0xA1, 1, 0x0100, 8), {}},
        {"get on interface 1", Request(0xA1, 1, 0x0300, 8, 1), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(usb.control(c.setup, c.out).kind, Kind::Stall) << c.what;
    }
    EXPECT_TRUE(model.sent.empty());
    EXPECT_EQ(model.gets, 0);
}

TEST_F(UsbInstrumentTest, AFirmwareRefusalIsAStall) {
    model.refuse = true;
    EXPECT_EQ(usb.control(Request(0xA1, 1, 0x0300, 8), {}).kind, Kind::Stall);
    EXPECT_EQ(usb.control(Request(0x21, 9, 0x0300, 8), std::vector<std::uint8_t>(8)).kind,
              Kind::Stall);
    // One get and one set reached the model, so these stalls come from its refusal, and neither
    // request was tried again.
    EXPECT_EQ(model.gets, 1);
    EXPECT_EQ(model.sent.size(), 1u);
}

TEST(StringDescriptor, IsUtf16LeWithSurrogatesAndAtMost126Units) {
    // U+00E9 is two bytes of UTF-8 but one UTF-16 unit, so the length is 2 + 2 = 4.
    EXPECT_EQ(StringDescriptor("\xC3\xA9"), (std::vector<std::uint8_t>{4, 3, 0xE9, 0x00}));
    // U+1F600 lies beyond 16 bits and becomes the pair D83D DE00, each unit written low byte
    // first.
    EXPECT_EQ(StringDescriptor("\xF0\x9F\x98\x80"),
              (std::vector<std::uint8_t>{6, 3, 0x3D, 0xD8, 0x00, 0xDE}));
    // A byte that isn't valid UTF-8 becomes U+FFFD, the replacement character.
    EXPECT_EQ(StringDescriptor("\xFF"), (std::vector<std::uint8_t>{4, 3, 0xFD, 0xFF}));
    const auto longest = StringDescriptor(std::string(300, 'a'));
    // 2 + 2 * 126 = 254 is the largest even size that fits the descriptor's one-byte length field.
    EXPECT_EQ(longest.size(), 254u);
    EXPECT_EQ(longest[0], 254);
    EXPECT_EQ(StringDescriptor(""), (std::vector<std::uint8_t>{2, 3}));
}

}  // namespace
}  // namespace vantrel::usbip
