// Discovery and the program's attachments together: which devices attach, and what the window
// shows and runs for each kind as it comes and goes.
#include <gtest/gtest.h>

#include <ostream>

#include "controls/fake_controls.h"
#include "link/discovery.h"
#include "link/fake_hid_device.h"
#include "program/instrument_attachments.h"

namespace vantrel {
namespace {

// Runs a real Discovery and real attachments on fake labels, timers and devices. A test plugs a
// device in through Discovery and then looks at the slot, the label, the timer and the read
// counts.
class DiscoveryTest : public ::testing::Test {
  protected:
    DiscoveryTest()
        : attachments(link, {KindAttachment{&loggerLabel, &loggerTimer, [this] { onLoggerRead(); }},
                             KindAttachment{&generatorLabel, nullptr, {}},
                             KindAttachment{&meterLabel, &meterTimer, [this] { ++meterReads; }}}) {
        // Red is the starting look, so a label that is still red after an ignored arrival shows
        // that nothing touched it.
        for (FakeLabel* l : {&loggerLabel, &generatorLabel, &meterLabel}) {
            l->setLayoutColor(colors::Red);
        }
    }

    void onLoggerRead() {
        ++loggerReads;
        // The coefficients are read before the polling timer starts.
        timerOnDuringRead = loggerTimer.enabled();
    }

    // The default maker is an accepted one, and the vendor and product numbers stay at the fake's
    // own values, so a test names just the product to get a matching device.
    static std::shared_ptr<FakeHidDevice> device(const std::string& product,
                                                 const std::string& maker = "Vantrel") {
        return std::make_shared<FakeHidDevice>(maker, product);
    }

    // The link, labels and timers are declared before the attachments and Discovery, which keep
    // references or pointers to them.
    Link link;
    FakeLabel loggerLabel, generatorLabel, meterLabel;
    FakeTimer loggerTimer, meterTimer;
    int loggerReads = 0, meterReads = 0;
    // Starts true, so the order test fails if the read never ran.
    bool timerOnDuringRead = true;
    InstrumentAttachments attachments;
    // Wired as Program wires them (it does more on a removal: the readouts and the sessions).
    Discovery discovery{link,
                        {[this](InstrumentKind k) { attachments.attached(k); },
                         [this](InstrumentKind k) { attachments.removed(k); }}};
};

// One arriving device and the slot it should land in: 0 logger, 1 generator, 2 meter. The same
// number indexes the label array in the test.
struct ArrivalCase {
    const char* name;
    std::string manufacturer, product;
    std::uint16_t vendor, productId;
    bool opens;
    int kind;  // -1: ignored
};

void PrintTo(const ArrivalCase& c, std::ostream* os) {
    *os << c.name << ": \"" << c.manufacturer << "\" \"" << c.product << "\" " << std::hex
        << c.vendor << ":" << c.productId << std::dec << (c.opens ? "" : ", refuses its channel")
        << ", kind " << c.kind;
}

class Arrival : public DiscoveryTest, public ::testing::WithParamInterface<ArrivalCase> {};

// Each kind is checked, not just the expected one. With kind 2, slot 2 alone is filled and its
// label green, the meter's timer runs after one read, and the logger's timer and count stay
// untouched. With -1 no index matches, so all slots stay empty and all labels red.
TEST_P(Arrival, AttachesExactlyTheMatchingKind) {
    const ArrivalCase& c = GetParam();
    auto dev = device(c.product, c.manufacturer);
    dev->vendor = c.vendor;
    dev->productIdValue = c.productId;
    dev->opensOk = c.opens;
    discovery.OnUSBConnect(dev);
    FakeLabel* labels[] = {&loggerLabel, &generatorLabel, &meterLabel};
    for (int k = 0; k < kInstrumentKinds; ++k) {
        const auto kind = static_cast<InstrumentKind>(k);
        EXPECT_EQ(link.IsAttached(kind), k == c.kind) << k;
        EXPECT_EQ(labels[k]->fontColor(), k == c.kind ? colors::Green : colors::Red) << k;
    }
    EXPECT_EQ(loggerTimer.enabled(), c.kind == 0);
    EXPECT_EQ(meterTimer.enabled(), c.kind == 2);
    EXPECT_EQ(loggerReads, c.kind == 0 ? 1 : 0);
    EXPECT_EQ(meterReads, c.kind == 2 ? 1 : 0);
    // An ignored device must not have been sent anything, and that includes one that matches but
    // refuses its channel.
    if (c.kind == -1) {
        EXPECT_TRUE(dev->sent.empty());
    }
}

// Each ignored case differs from the first logger case in a single field, so a failure points at
// the check that let it through. Names must match whole and in case: "vantrel" and "QXLogger2" are
// both turned away.
INSTANTIATE_TEST_SUITE_P(
    Devices, Arrival,
    ::testing::Values(
        ArrivalCase{"Logger", "Vantrel", "QXLogger", 0x20A0, 0x4173, true, 0},
        ArrivalCase{"LoggerLegacyName", "Vantrel Instruments", "KR410", 0x20A0, 0x4173, true, 0},
        ArrivalCase{"Generator", "Vantrel", "QXGenerator", 0x20A0, 0x4173, true, 1},
        ArrivalCase{"GeneratorLegacyName", "Vantrel", "KR411", 0x20A0, 0x4173, true, 1},
        ArrivalCase{"Meter", "Vantrel", "QXFrequencyMeter", 0x20A0, 0x4173, true, 2},
        ArrivalCase{"MeterLegacyName", "Vantrel", "KR412", 0x20A0, 0x4173, true, 2},
        ArrivalCase{"WrongManufacturer", "Acme", "QXLogger", 0x20A0, 0x4173, true, -1},
        ArrivalCase{"ManufacturerCaseDiffers", "vantrel", "QXLogger", 0x20A0, 0x4173, true, -1},
        ArrivalCase{"WrongVendor", "Vantrel", "QXLogger", 0x20A1, 0x4173, true, -1},
        ArrivalCase{"WrongProductId", "Vantrel", "QXLogger", 0x20A0, 0x4174, true, -1},
        ArrivalCase{"UnknownProduct", "Vantrel", "QXScope", 0x20A0, 0x4173, true, -1},
        ArrivalCase{"ProductPrefixOnly", "Vantrel", "QXLogger2", 0x20A0, 0x4173, true, -1},
        ArrivalCase{"ChannelWontOpen", "Vantrel", "QXLogger", 0x20A0, 0x4173, false, -1}),
    [](const auto& p) { return std::string(p.param.name); });

// The read callback notes the timer's state while it runs: off during the read, on once the
// arrival is handled.
TEST_F(DiscoveryTest, CoefficientsAreReadBeforeThePollingTimerStarts) {
    discovery.OnUSBConnect(device("QXLogger"));
    EXPECT_EQ(loggerReads, 1);
    EXPECT_FALSE(timerOnDuringRead);
    EXPECT_TRUE(loggerTimer.enabled());
}

// The names are checked before the channel is opened, so other devices on the machine are left
// alone.
TEST_F(DiscoveryTest, ChannelIsOpenedOnlyForAMatchingProduct) {
    auto stranger = device("Mouse");
    discovery.OnUSBConnect(stranger);
    EXPECT_EQ(stranger->opens, 0);
}

// A removal is matched by kind, not by object. The first logger is idle once the second has its
// slot, yet unplugging it closes the second and turns the label red.
TEST_F(DiscoveryTest, SecondLoggerReplacesTheFirstAndEitherRemovalEmptiesTheSlot) {
    auto first = device("QXLogger");
    auto second = device("KR410");
    discovery.OnUSBConnect(first);
    discovery.OnUSBConnect(second);
    EXPECT_EQ(link.device(InstrumentKind::Logger), second);
    EXPECT_EQ(first->closes, 0) << "the earlier device is neither closed nor used";
    // The second logger brings its own coefficients, so they are read again.
    EXPECT_EQ(loggerReads, 2);
    discovery.OnUSBDisсonnect(first);  // unplugging the idle one empties the slot all the same
    EXPECT_FALSE(link.IsAttached(InstrumentKind::Logger));
    EXPECT_EQ(second->closes, 1) << "the slot's device is closed";
    EXPECT_EQ(loggerLabel.fontColor(), colors::Red);
    EXPECT_FALSE(loggerTimer.enabled());
    // The slot is already empty here, so the close count stays at 1.
    discovery.OnUSBDisсonnect(second);
    EXPECT_EQ(second->closes, 1) << "nothing left to close";
}

// Label and timer are set by hand while the slot is empty, which shows that the removal handler
// runs whether or not a device was attached.
TEST_F(DiscoveryTest, RemovalOfAnEmptyKindStillTurnsRedAndStopsTheTimer) {
    loggerLabel.setFontColor(colors::Green);
    loggerTimer.setEnabled(true);
    discovery.OnUSBDisсonnect(device("QXLogger"));
    EXPECT_EQ(loggerLabel.fontColor(), colors::Red);
    EXPECT_FALSE(loggerTimer.enabled());
}

// The product name alone is not enough: with a foreign manufacturer the removal is ignored, and
// the attached logger keeps polling.
TEST_F(DiscoveryTest, RemovalOfAStrangerChangesNothing) {
    discovery.OnUSBConnect(device("QXLogger"));
    discovery.OnUSBDisсonnect(device("QXLogger", "Acme"));
    EXPECT_TRUE(link.IsAttached(InstrumentKind::Logger));
    EXPECT_TRUE(loggerTimer.enabled());
}

// The exception must stop neither the emptying of the slot nor the removal handler that turns the
// label red.
TEST_F(DiscoveryTest, ErrorWhileClosingIsSwallowed) {
    auto dev = device("QXGenerator");
    dev->throwOnClose = true;
    discovery.OnUSBConnect(dev);
    EXPECT_NO_THROW(discovery.OnUSBDisсonnect(dev));
    EXPECT_FALSE(link.IsAttached(InstrumentKind::Generator));
    EXPECT_EQ(generatorLabel.fontColor(), colors::Red);
}

// Slots are independent. The logger's read count staying at 1 shows that the meter's arrival did
// not run the logger's attachment again.
TEST_F(DiscoveryTest, MeterArrivingWhileTheLoggerPollsLeavesTheLoggerAlone) {
    auto logger = device("QXLogger");
    discovery.OnUSBConnect(logger);
    discovery.OnUSBConnect(device("QXFrequencyMeter"));
    EXPECT_EQ(link.device(InstrumentKind::Logger), logger);
    EXPECT_TRUE(loggerTimer.enabled());
    EXPECT_EQ(loggerReads, 1);
    EXPECT_EQ(loggerLabel.fontColor(), colors::Green);
    EXPECT_TRUE(meterTimer.enabled());
}

// The generator's entry has a null timer and an empty read function, and attaching must get past
// both. The program's delivery of pending choices is not wired in this fixture.
TEST_F(DiscoveryTest, GeneratorArrivalSendsNothing) {
    auto gen = device("QXGenerator");
    discovery.OnUSBConnect(gen);
    EXPECT_TRUE(gen->sent.empty());
    EXPECT_EQ(gen->gets, 0);
}

}  // namespace
}  // namespace vantrel
