/*
 * Tests the behaviour a HidDevice must show, run for each rig the suite is instantiated with. The
 * rig supplies the device and its expected identity, and makes it fail: unplugged, throwing or
 * stalled. The helpers form one path: ReadRequest() builds a frame, ReportOf() wraps it in a
 * report, Exchange() sends it and fetches the answer, and AnswersRequest() judges that answer.
 * Where a rig cannot throw or stall, the test checks the matching plain behaviour instead.
 */
#include "link/contract/hid_device_contract.h"

#include <optional>

#include "link/command_frame.h"

namespace vantrel::contract {
namespace {

// A register read of address 0 with sequence number `sequence`.
CommandFrame ReadRequest(std::uint8_t sequence) {
    CommandFrame frame{5, sequence, 0, 0, 0, 0, 0, 0};
    SetFrameChecksum(frame);
    return frame;
}

HidFeatureReport ReportOf(const CommandFrame& frame) {
    HidFeatureReport report{};
    // Byte 0 stays 0 as the report number, so the frame starts at byte 1.
    std::copy(frame.begin(), frame.end(), report.begin() + 1);
    return report;
}

// Sends the request and fetches the answer; the answer when both transfers succeeded.
std::optional<CommandFrame> Exchange(HidDevice& device, std::uint8_t sequence) {
    if (!device.sendFeatureReport(ReportOf(ReadRequest(sequence)))) {
        return std::nullopt;
    }
    HidFeatureReport report{};
    if (!device.getFeatureReport(report) || report[0] != 0) {
        return std::nullopt;
    }
    CommandFrame answer{};
    std::copy(report.begin() + 1, report.end(), answer.begin());
    return answer;
}

bool AnswersRequest(const std::optional<CommandFrame>& answer, std::uint8_t sequence) {
    // The checksum does not cover bytes 0 and 1, so the code and the sequence are compared
    // separately; an answer left from an earlier request fails on the sequence.
    return answer && CheckAnswer(*answer) && (*answer)[0] == 5 && (*answer)[1] == sequence;
}

}  // namespace

TEST_P(HidDeviceContract, ReportsItsIdsAndKeepsItsStringsAlsoAfterRemoval) {
    HidDevice& d = rig->device();
    const ExpectedIdentity e = rig->expected();
    EXPECT_EQ(d.vendorId(), e.vendorId);
    EXPECT_EQ(d.productId(), e.productId);
    EXPECT_EQ(d.manufacturerString(), e.manufacturer);
    EXPECT_EQ(d.productString(), e.product);
    // Both strings were fetched above, so the reads after this must be met from kept copies.
    rig->unplug();
    EXPECT_EQ(d.manufacturerString(), e.manufacturer) << "kept after removal";
    EXPECT_EQ(d.productString(), e.product) << "kept after removal";
}

TEST_P(HidDeviceContract, OpensClosesAndOpensAgain) {
    HidDevice& d = rig->device();
    EXPECT_TRUE(d.openChannel());
    EXPECT_TRUE(d.openChannel()) << "an open channel stays open";
    // Shows that the second open left a working channel, not just a true result.
    EXPECT_TRUE(AnswersRequest(Exchange(d, 1), 1));
    d.closeChannel();
    EXPECT_NO_THROW(d.closeChannel()) << "closing a closed channel does nothing";
    EXPECT_TRUE(d.openChannel()) << "reopened";
    EXPECT_TRUE(AnswersRequest(Exchange(d, 2), 2));
}

TEST_P(HidDeviceContract, ASendAndAGetOfEightBytesExchangeOneFrame) {
    HidDevice& d = rig->device();
    ASSERT_TRUE(d.openChannel());
    for (std::uint8_t sequence : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{255}}) {
        const std::optional<CommandFrame> answer = Exchange(d, sequence);
        EXPECT_TRUE(AnswersRequest(answer, sequence)) << "sequence " << int{sequence};
    }
    EXPECT_TRUE(d.answering());
}

TEST_P(HidDeviceContract, AfterRemovalTransfersAndOpensFail) {
    HidDevice& d = rig->device();
    ASSERT_TRUE(d.openChannel());
    ASSERT_TRUE(AnswersRequest(Exchange(d, 1), 1));
    rig->unplug();
    EXPECT_FALSE(d.sendFeatureReport(ReportOf(ReadRequest(2))));
    HidFeatureReport report{};
    EXPECT_FALSE(d.getFeatureReport(report));
    // Closed first, so that the open below cannot succeed merely because the channel is still
    // open.
    d.closeChannel();
    EXPECT_FALSE(d.openChannel());
    EXPECT_TRUE(d.answering()) << "a failing device still answers";
}

TEST_P(HidDeviceContract, AThrowingTransferThrowsOnceAndTheNextWorks) {
    HidDevice& d = rig->device();
    ASSERT_TRUE(d.openChannel());
    if (!rig->throwAtNextTransfer()) {
        // Never throws: a whole exchange, its failures included, returns normally.
        EXPECT_NO_THROW(Exchange(d, 1));
        rig->unplug();
        EXPECT_NO_THROW(Exchange(d, 2));
        return;
    }
    EXPECT_ANY_THROW(d.sendFeatureReport(ReportOf(ReadRequest(1))));
    EXPECT_TRUE(AnswersRequest(Exchange(d, 2), 2)) << "the device works after the exception";
    EXPECT_TRUE(d.answering());
}

TEST_P(HidDeviceContract, AnsweringIsFalseOnlyWhileATransferOutlastsTheWait) {
    HidDevice& d = rig->device();
    ASSERT_TRUE(d.openChannel());
    EXPECT_TRUE(d.answering()) << "at start";
    if (!rig->stallNextTransfer()) {
        ASSERT_TRUE(AnswersRequest(Exchange(d, 1), 1));
        EXPECT_TRUE(d.answering()) << "without a bounded wait, always";
        return;
    }
    EXPECT_FALSE(d.sendFeatureReport(ReportOf(ReadRequest(1)))) << "the stalled send fails";
    EXPECT_FALSE(d.answering());
    HidFeatureReport report{};
    EXPECT_FALSE(d.getFeatureReport(report)) << "nothing more while it is in flight";
    // Being refused does not count as answering, so the state stays false until a call finishes in
    // time.
    EXPECT_FALSE(d.answering());
    // The stalled call must have ended when this returns: a device with a bounded wait refuses
    // transfers while one is in flight, and the exchange below is tried once.
    rig->release();
    EXPECT_TRUE(AnswersRequest(Exchange(d, 2), 2)) << "usable again once the stall ended";
    EXPECT_TRUE(d.answering());
}

}  // namespace vantrel::contract
