// Discovery on its own: which devices reach the slots, and what it tells its handlers, in which
// order against the slot and the device's channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/discovery.h"
#include "link/fake_hid_device.h"

namespace vantrel {
namespace {

// Both handlers write into events through note(), which looks at the link at the moment of the
// call. The order of telling, filling the slot and closing can thus be read from the text
// afterwards.
class DiscoveryHandlersTest : public ::testing::Test {
  protected:
    static std::shared_ptr<FakeHidDevice> device(const std::string& product,
                                                 const std::string& maker = "Vantrel") {
        return std::make_shared<FakeHidDevice>(maker, product);
    }

    // One line per handler call: what was told, and what the slot and the device looked like.
    void note(const char* what, InstrumentKind kind) {
        // The local shared_ptr keeps the device alive while its counters are read. With an empty
        // slot the cast gives null and the closes part is left out.
        const std::shared_ptr<HidDevice> held = link.device(kind);
        const auto* fake = dynamic_cast<const FakeHidDevice*>(held.get());
        events.push_back(std::string(what) + " " + std::to_string(static_cast<int>(kind)) +
                         (held ? " held" : " empty") +
                         (fake != nullptr ? " closes=" + std::to_string(fake->closes) : ""));
    }

    Link link;
    std::vector<std::string> events;
    // Declared after link and events on purpose: members are built in order and destroyed in
    // reverse, so both exist as long as discovery and its handlers do.
    Discovery discovery{link,
                        {[this](InstrumentKind k) { note("attached", k); },
                         [this](InstrumentKind k) { note("removed", k); }}};
};

TEST_F(DiscoveryHandlersTest, AttachedIsToldOnceTheSlotHoldsTheDevice) {
    auto meter = device("QXFrequencyMeter");
    discovery.OnUSBConnect(meter);
    // Had the handler run before the slot was filled, the line would read "attached 2 empty".
    EXPECT_EQ(events, (std::vector<std::string>{"attached 2 held closes=0"}));
    EXPECT_EQ(link.device(InstrumentKind::FreqMeter), meter);
}

TEST_F(DiscoveryHandlersTest, RemovedIsToldBeforeTheSlotsDeviceIsClosed) {
    auto logger = device("QXLogger");
    discovery.OnUSBConnect(logger);
    // Drops the "attached" line of the connect, so that only the departure is compared.
    events.clear();
    discovery.OnUSBDisсonnect(logger);
    // closes is 0 inside the handler and 1 after the call, which fixes the order: tell first, then
    // close. A handler can still reach the departing device through the link.
    EXPECT_EQ(events, (std::vector<std::string>{"removed 0 held closes=0"}));
    EXPECT_EQ(logger->closes, 1);
    EXPECT_FALSE(link.IsAttached(InstrumentKind::Logger));
}

TEST_F(DiscoveryHandlersTest, RemovedIsToldForAKindWithAnEmptySlot) {
    // This device was never connected, so the kind can only come from the device passed in, not
    // from a slot.
    discovery.OnUSBDisсonnect(device("QXGenerator"));
    EXPECT_EQ(events, (std::vector<std::string>{"removed 1 empty"}));
}

TEST_F(DiscoveryHandlersTest, StrangersAndRefusedChannelsTellNothing) {
    auto refusing = device("QXLogger");
    // The strings are those of a logger; only the channel refuses to open, and that alone keeps it
    // out of the slot.
    refusing->opensOk = false;
    discovery.OnUSBConnect(refusing);
    discovery.OnUSBConnect(device("QXLogger", "Acme"));
    discovery.OnUSBConnect(device("Mouse"));
    discovery.OnUSBDisсonnect(device("QXLogger", "Acme"));
    discovery.OnUSBDisсonnect(device("Mouse"));
    // A null device is accepted on both paths and must be ignored without a call to a handler.
    discovery.OnUSBConnect(nullptr);
    discovery.OnUSBDisсonnect(nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(link.IsAttached(InstrumentKind::Logger));
}

TEST(Discovery, WorksWithoutHandlers) {
    Link link;
    // The braces leave both handlers unset, and the connect and disconnect below would each run
    // into an unguarded call.
    Discovery discovery{link, {}};
    auto gen = std::make_shared<FakeHidDevice>("Vantrel", "QXGenerator");
    discovery.OnUSBConnect(gen);
    EXPECT_TRUE(link.IsAttached(InstrumentKind::Generator));
    discovery.OnUSBDisсonnect(gen);
    EXPECT_FALSE(link.IsAttached(InstrumentKind::Generator));
    EXPECT_EQ(gen->closes, 1);
}

// What discovery refuses, and every departure, goes to its log, one line each, naming the device.
TEST(DiscoveryLog, TellsEveryRefusalAndDeparture) {
    Link link;
    Discovery discovery{link, {}};
    std::vector<std::string> lines;
    discovery.setLog([&lines](const std::string& line) { lines.push_back(line); });

    auto refusing = std::make_shared<FakeHidDevice>("Vantrel", "QXLogger");
    refusing->opensOk = false;
    discovery.OnUSBConnect(refusing);
    // Empty strings already fail the identity test, so the product string is not judged.
    discovery.OnUSBConnect(std::make_shared<FakeHidDevice>("", ""));  // strings unreadable
    auto mouse = std::make_shared<FakeHidDevice>("Vantrel", "Mouse");
    // Only the product id differs from the next mouse. This one fails the identity test, while the
    // other passes it and is refused for its product string, so the two log lines differ.
    mouse->productIdValue = 0x1234;
    discovery.OnUSBConnect(mouse);
    discovery.OnUSBConnect(std::make_shared<FakeHidDevice>("Vantrel", "Mouse"));
    auto meter = std::make_shared<FakeHidDevice>("Vantrel", "QXFrequencyMeter");
    discovery.OnUSBConnect(meter);  // attached: nothing to tell
    discovery.OnUSBDisсonnect(meter);
    // Six calls give five lines, in call order, since the successful connect is silent. The first
    // line can name the logger because the device was recognised before its channel was opened.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "logger 20a0:4173 \"Vantrel\" \"QXLogger\": channel would not open",
                         "refused 20a0:4173 \"\" \"\": identity test failed",
                         "refused 20a0:1234 \"Vantrel\" \"Mouse\": identity test failed",
                         "refused 20a0:4173 \"Vantrel\" \"Mouse\": unknown product string",
                         "frequency meter 20a0:4173 \"Vantrel\" \"QXFrequencyMeter\": gone",
                     }));
}

}  // namespace
}  // namespace vantrel
