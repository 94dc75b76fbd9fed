/*
 * Drives the link against a fake HID device: sequence numbers, single transfers, the measurement
 * poll, the slots and the log. Frames leave through WriteFrame with a report ID in front and come
 * back through ReadFrame from the answers queued on the fake. pollMeasurement joins the two: it
 * reads first, and sends a new request only if the frame it got is not a valid measurement. A
 * device has to be attached before a transfer can reach it, and each instrument kind has its own
 * slot and counter.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "link/fake_hid_device.h"
#include "link/link.h"

namespace vantrel {
namespace {

constexpr InstrumentKind kAll[] = {InstrumentKind::Logger, InstrumentKind::Generator,
                                   InstrumentKind::FreqMeter};

TEST(NextSequence, FirstIsOneAndTheTwoHundredFiftySixthIsZero) {
    for (InstrumentKind kind : kAll) {
        Link link;
        EXPECT_EQ(link.NextSequence(kind), 1);
        // The loop takes numbers 2 to 255. The 256th call then wraps the byte to 0, which is
        // handed out like the others and not skipped.
        for (int i = 2; i < 256; ++i) {
            EXPECT_EQ(link.NextSequence(kind), i);
        }
        EXPECT_EQ(link.NextSequence(kind), 0);
        EXPECT_EQ(link.NextSequence(kind), 1);
    }
}

TEST(NextSequence, CountersAreIndependent) {
    Link link;
    link.NextSequence(InstrumentKind::Logger);
    link.NextSequence(InstrumentKind::Logger);
    EXPECT_EQ(link.NextSequence(InstrumentKind::Generator), 1);
    // A counter that was never drawn from stands at 0, one before the first number, 1.
    EXPECT_EQ(link.sequence(InstrumentKind::FreqMeter), 0);
}

TEST(WriteFrame, SendsReportIdZeroThenTheFrame) {
    Link link;
    auto dev = std::make_shared<FakeHidDevice>("m", "p");
    link.attach(InstrumentKind::Generator, dev);
    const CommandFrame f{2, 1, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(link.WriteFrame(InstrumentKind::Generator, f));
    ASSERT_EQ(dev->sent.size(), 1u);
    // The report is nine bytes long. The last 8 is not the checksum of this frame, which would be
    // 0xE6, so WriteFrame sends byte 7 as given and callers must set the checksum first.
    EXPECT_EQ(dev->sent[0], (HidFeatureReport{0, 2, 1, 3, 4, 5, 6, 7, 8}));
}

struct TransferCase {
    const char* name;
    bool attached, fails, throws;
    bool result;
};

void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << c.name << (c.attached ? ", attached" : ", absent") << (c.fails ? ", failing" : "")
        << (c.throws ? ", throwing" : "") << ": " << (c.result ? "true" : "false");
}

class Transfers : public ::testing::TestWithParam<TransferCase> {};

TEST_P(Transfers, WriteAndReadResults) {
    const TransferCase& tc = GetParam();
    Link link;
    auto dev = std::make_shared<FakeHidDevice>("m", "p");
    dev->failTransfers = tc.fails;
    dev->throwOnTransfer = tc.throws;
    // Queued in all cases, so that a false result comes from the failure or the empty slot and not
    // from a lack of answers.
    dev->answers.push_back({1, 2, 3, 4, 5, 6, 7, 8});
    if (tc.attached) {
        link.attach(InstrumentKind::Logger, dev);
    }
    EXPECT_EQ(link.WriteFrame(InstrumentKind::Logger, CommandFrame{}), tc.result);
    // The nines separate the two ways of getting nothing: an absent instrument leaves the buffer
    // as it was, a failed or thrown read clears it.
    CommandFrame answer{9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(link.ReadFrame(InstrumentKind::Logger, answer), tc.result);
    if (!tc.attached) {
        EXPECT_EQ(answer, (CommandFrame{9, 9, 9, 9, 9, 9, 9, 9})) << "left untouched";
        EXPECT_TRUE(dev->sent.empty());
    } else if (!tc.result) {
        // Clearing keeps old contents from being taken for a new answer, since a zero frame fails
        // the checksum test.
        EXPECT_EQ(answer, CommandFrame{}) << "zeroed";
    } else {
        EXPECT_EQ(answer, (CommandFrame{1, 2, 3, 4, 5, 6, 7, 8}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Transfers,
                         ::testing::Values(TransferCase{"Absent", false, false, false, false},
                                           TransferCase{"Good", true, false, false, true},
                                           TransferCase{"Failing", true, true, false, false},
                                           TransferCase{"Throwing", true, false, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RequestMeasurement, CarriesTheAnswerJustReadWithANewChecksum) {
    Link link;
    auto dev = std::make_shared<FakeHidDevice>("m", "p");
    link.attach(InstrumentKind::FreqMeter, dev);
    // Two numbers are used up here, so the request below must carry 3 and not the 7 of the answer.
    link.NextSequence(InstrumentKind::FreqMeter);
    link.NextSequence(InstrumentKind::FreqMeter);
    dev->answers.push_back({5, 7, 0x17, 0x00, 0x3F, 0x00, 0x00, 0xA9});
    CommandFrame measure{};
    ASSERT_TRUE(link.ReadFrame(InstrumentKind::FreqMeter, measure));
    link.RequestMeasurement(InstrumentKind::FreqMeter, measure);
    ASSERT_EQ(dev->sentFrames().size(), 1u);
    // Code 5 becomes 1 and sequence 7 becomes 3, while bytes 2 to 6 go back unchanged. The
    // checksum stays 0xA9 (0x17 + 0x3F = 0x56, complemented) because it does not cover the two
    // replaced bytes.
    EXPECT_EQ(dev->sentFrames()[0], (CommandFrame{1, 3, 0x17, 0x00, 0x3F, 0x00, 0x00, 0xA9}));
}

TEST(RequestMeasurement, AbsentInstrumentTakesNoNumber) {
    Link link;
    CommandFrame measure{};
    link.RequestMeasurement(InstrumentKind::Logger, measure);
    // The slot is checked before a number is taken; otherwise the counter would move on for a
    // request that was never sent.
    EXPECT_EQ(link.sequence(InstrumentKind::Logger), 0);
    EXPECT_EQ(measure, CommandFrame{});
}

TEST(Slots, DetachHandsBackTheDevice) {
    Link link;
    auto dev = std::make_shared<FakeHidDevice>("m", "p");
    link.attach(InstrumentKind::Logger, dev);
    EXPECT_TRUE(link.IsAttached(InstrumentKind::Logger));
    EXPECT_FALSE(link.IsAttached(InstrumentKind::Generator));
    // The link gives up its hold and passes the device to the caller. A second detach finds the
    // slot empty and returns null.
    EXPECT_EQ(link.detach(InstrumentKind::Logger), dev);
    EXPECT_FALSE(link.IsAttached(InstrumentKind::Logger));
    EXPECT_EQ(link.detach(InstrumentKind::Logger), nullptr);
}

struct PollCase {
    const char* name;
    bool attached, failing;
    CommandFrame answer;
    PollResult result;
    bool requests;  // a measurement request goes out
};

void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

class Poll : public ::testing::TestWithParam<PollCase> {};

TEST_P(Poll, ReadsTheAnswerAndAsksAgainForAnythingButAMeasurement) {
    const PollCase& c = GetParam();
    Link link;
    auto dev = std::make_shared<FakeHidDevice>("m", "p");
    dev->answers.push_back(c.answer);
    dev->failTransfers = c.failing;
    if (c.attached) {
        link.attach(InstrumentKind::FreqMeter, dev);
    }
    CommandFrame buffer{};
    EXPECT_EQ(link.pollMeasurement(InstrumentKind::FreqMeter, buffer), c.result);
    // One poll does one get, even when it sends a request. The answer to that request is left for
    // the next poll.
    EXPECT_EQ(dev->gets, c.attached ? 1 : 0);
    if (c.result == PollResult::Measurement) {
        EXPECT_EQ(buffer, c.answer);
    }
    if (c.requests) {
        // The expected request is built from the answer itself, because the poll sends back the
        // buffer it has just read. Sequence 1 is the first number of a new link. For BadChecksum
        // the frame goes out as {1, 1, 1, 2, 3, 4, 5, 0xF0}, now with a valid checksum.
        CommandFrame request = c.answer;
        request[0] = 1;
        request[1] = 1;
        SetFrameChecksum(request);
        EXPECT_EQ(dev->sentFrames(), std::vector<CommandFrame>{request});
    } else {
        EXPECT_TRUE(dev->sent.empty());
    }
}

CommandFrame checked(CommandFrame f) {
    SetFrameChecksum(f);
    return f;
}

// A measurement needs both code 1 and a valid checksum. One case has a valid checksum but code 5,
// another has code 1 but 0 where 0xF0 belongs; both lead to a request. A failed read does not,
// although the device is attached.
INSTANTIATE_TEST_SUITE_P(
    Answers, Poll,
    ::testing::Values(PollCase{"Absent", false, false, checked({1, 3, 1, 2, 3, 4, 5, 0}),
                               PollResult::Absent, false},
                      PollCase{"ReadFails", true, true, checked({1, 3, 1, 2, 3, 4, 5, 0}),
                               PollResult::ReadFailed, false},
                      PollCase{"Measurement", true, false, checked({1, 3, 1, 2, 3, 4, 5, 0}),
                               PollResult::Measurement, false},
                      PollCase{"AnswerToAnotherCommand", true, false,
                               checked({5, 3, 16, 0, 0x3F, 0, 0, 0}), PollResult::Requested, true},
                      PollCase{"BadChecksum", true, false, CommandFrame{1, 3, 1, 2, 3, 4, 5, 0},
                               PollResult::Requested, true}),
    [](const auto& p) { return std::string(p.param.name); });

// A failed or thrown transfer is told to the link's log with the instrument's name; a good one
// and an absent instrument tell nothing.
TEST(LinkLog, TellsFailedAndThrownTransfers) {
    Link link;
    std::vector<std::string> lines;
    link.setLog([&lines](const std::string& line) { lines.push_back(line); });
    auto device = std::make_shared<FakeHidDevice>("Vantrel", "QXLogger");
    const CommandFrame frame{2, 1, 0, 0, 0, 0, 0, 0};
    CommandFrame answer{};
    link.WriteFrame(InstrumentKind::Generator, frame);  // absent
    link.attach(InstrumentKind::Generator, device);
    link.WriteFrame(InstrumentKind::Generator, frame);
    // No answer is queued, yet the fake's get succeeds; a failure would have left a line in the
    // log.
    link.ReadFrame(InstrumentKind::Generator, answer);
    EXPECT_TRUE(lines.empty());
    device->failTransfers = true;
    link.WriteFrame(InstrumentKind::Generator, frame);
    link.ReadFrame(InstrumentKind::Generator, answer);
    // failTransfers is still set, but the fake throws before it reports a failure, so the next two
    // lines say "threw".
    device->throwOnTransfer = true;
    link.WriteFrame(InstrumentKind::Generator, frame);
    link.ReadFrame(InstrumentKind::Generator, answer);
    // The exception's text ends up in the log and the exception does not leave the link. Only the
    // failed send names a command, taken from byte 0 of the frame.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "generator: send feature report failed (command 2)",
                         "generator: get feature report failed",
                         "generator: send feature report threw: transfer failed",
                         "generator: get feature report threw: transfer failed",
                     }));
}

}  // namespace
}  // namespace vantrel
