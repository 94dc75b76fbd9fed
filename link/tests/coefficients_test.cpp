// The coefficient exchanges of the logger and the meter, frame by frame.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <memory>
#include <vector>

#include "link/coefficients.h"
#include "link/fake_hid_device.h"

namespace vantrel {
namespace {

// A device whose n-th get-feature transfer fails (0: none does).
class DeviceFailingAtGet : public FakeHidDevice {
  public:
    // A failingGet of 0 can never match, because gets + 1 is at least 1, so that device answers
    // throughout.
    explicit DeviceFailingAtGet(int failingGet)
        : FakeHidDevice("Vantrel", "QXLogger"), m_failingGet(failingGet) {}
    bool getFeatureReport(HidFeatureReport& report) override {
        if (gets + 1 == m_failingGet) {
            // The base class, which otherwise counts the transfer, is not reached on this path.
            // Without this step gets would stay put and each later get would fail too, not just
            // the n-th.
            ++gets;
            return false;
        }
        return FakeHidDevice::getFeatureReport(report);
    }

  private:
    int m_failingGet;
};

// The answer to a read at `address`: byte 4 carries the byte, bytes 5 and 6 what the device
// puts there.
CommandFrame readAnswer(std::uint8_t address, std::uint8_t byte) {
    // Sequence byte 1 stays 0 while the requests carry 1 to 4, so the reads succeed only because
    // the answer's sequence is not compared. The last 0 is a placeholder for the checksum: address
    // 20 with byte 0x10 sums to 0x123 over bytes 2 to 6, which gives 0xDC.
    CommandFrame f{5, 0, address, 0, byte, 0xA5, 0x5A, 0};
    SetFrameChecksum(f);
    return f;
}

CommandFrame withChecksum(CommandFrame f) {
    SetFrameChecksum(f);
    return f;
}

struct ReadCase {
    const char* name;
    int failingGet;  // 0: none
    int read;        // bytes read
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name << ": get " << c.failingGet << " fails, " << c.read << " bytes read";
}

class CoefficientRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CoefficientRead, OneExchangePerByteStoppingAtTheFirstFailure) {
    const ReadCase& c = GetParam();
    Link link;
    auto device = std::make_shared<DeviceFailingAtGet>(c.failingGet);
    for (std::uint8_t i = 0; i < 4; ++i) {
        device->answers.push_back(readAnswer(static_cast<std::uint8_t>(20 + i), 0x10 + i));
    }
    link.attach(InstrumentKind::Logger, device);
    // 7 and 8 are markers: seeing them in the first request shows that a read leaves bytes 5 and 6
    // of the caller's buffer alone.
    CommandFrame buffer{0, 0, 0, 0, 0, 7, 8, 0};
    // 0xEE differs from the four answer bytes 0x10 to 0x13, so a position that was never filled
    // can be told apart.
    CoefficientBytes bytes{0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(ReadCoefficientBytes(link, InstrumentKind::Logger, buffer, 20, bytes), c.read);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bytes[i], i < c.read ? 0x10 + i : 0xEE) << "byte " << i;
    }
    // Bytes 5 and 6 go out as the buffer held them: at first 7 and 8, then the last answer's.
    std::vector<CommandFrame> expected;
    // The request of the failing exchange has already gone out when its get fails, so it counts
    // here although it yields no byte. With get 3 failing, three frames are sent and two bytes are
    // read.
    const int exchanges = c.failingGet == 0 ? 4 : c.failingGet;
    for (int i = 0; i < exchanges; ++i) {
        const bool first = i == 0;
        // Byte 4 is 0 in each request, although the previous answer left its data byte there. The
        // third request is {5, 3, 22, 0, 0, 0xA5, 0x5A, 0xEA}.
        expected.push_back(
            withChecksum({5, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(20 + i), 0,
                          0, first ? std::uint8_t{7} : std::uint8_t{0xA5},
                          first ? std::uint8_t{8} : std::uint8_t{0x5A}, 0}));
    }
    EXPECT_EQ(device->sentFrames(), expected);
}

INSTANTIATE_TEST_SUITE_P(Exchanges, CoefficientRead,
                         ::testing::Values(ReadCase{"AllFourBytes", 0, 4},
                                           ReadCase{"FirstReadFails", 1, 0},
                                           ReadCase{"ThirdReadFails", 3, 2},
                                           ReadCase{"LastReadFails", 4, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CoefficientRead, AnAbsentInstrumentIsReadNothingAndSentNothing) {
    Link link;
    CommandFrame buffer{};
    CoefficientBytes bytes{1, 2, 3, 4};
    EXPECT_EQ(ReadCoefficientBytes(link, InstrumentKind::FreqMeter, buffer, 16, bytes), 0);
    EXPECT_EQ(bytes, (CoefficientBytes{1, 2, 3, 4}));
}

TEST(CoefficientWrite, OneFramePerByteWithTheAddressLowFirstAndNoAnswerRead) {
    Link link;
    auto device = std::make_shared<FakeHidDevice>("Vantrel", "QXFrequencyMeter");
    link.attach(InstrumentKind::FreqMeter, device);
    // The nines show that a write sets all eight bytes itself: bytes 5 and 6 go out as 0, unlike
    // in a read.
    CommandFrame buffer{9, 9, 9, 9, 9, 9, 9, 9};
    // Both halves of 0x0110 are non-zero and differ, so swapped address bytes would show in the
    // frames.
    EXPECT_EQ(WriteCoefficientBytes(link, InstrumentKind::FreqMeter, buffer, 0x0110,
                                    BytesOfCoefficient(1.0f)),
              4);
    EXPECT_EQ(device->sentFrames(),
              (std::vector<CommandFrame>{withChecksum({6, 1, 0x10, 0x01, 0x00, 0, 0, 0}),
                                         withChecksum({6, 2, 0x11, 0x01, 0x00, 0, 0, 0}),
                                         withChecksum({6, 3, 0x12, 0x01, 0x80, 0, 0, 0}),
                                         withChecksum({6, 4, 0x13, 0x01, 0x3F, 0, 0, 0})}));
    EXPECT_EQ(device->gets, 0);
}

TEST(CoefficientWrite, StopsAtTheFirstFailedWrite) {
    Link link;
    auto device = std::make_shared<FakeHidDevice>("Vantrel", "QXLogger");
    device->failTransfers = true;
    link.attach(InstrumentKind::Logger, device);
    CommandFrame buffer{};
    EXPECT_EQ(WriteCoefficientBytes(link, InstrumentKind::Logger, buffer, 16, {1, 2, 3, 4}), 0);
    // The fake records a report even when its transfer fails, so one entry means that a single
    // write was tried and no second one followed.
    EXPECT_EQ(device->sent.size(), 1u);
}

struct WindowCase {
    float k;
    bool in;
};

TEST(CoefficientWindow, BothEndsIncludedAndNotANumberOutside) {
    // nextafter gives the closest float beyond each end, so even the smallest tolerance in the
    // window would fail here. Comparisons with NaN are false, so a test written as "below or
    // above" would let it in.
    const WindowCase cases[] = {{0.75f, true},
                                {1.25f, true},
                                {1.0f, true},
                                {std::nextafter(0.75f, 0.0f), false},
                                {std::nextafter(1.25f, 2.0f), false},
                                {0.0f, false},
                                {-1.0f, false},
                                {std::nanf(""), false},
                                {INFINITY, false}};
    for (const WindowCase& c : cases) {
        EXPECT_EQ(InCoefficientWindow(c.k), c.in) << c.k;
    }
}

TEST(CoefficientBytes, AreTheFloatLeastSignificantFirst) {
    EXPECT_EQ(BytesOfCoefficient(1.0f), (CoefficientBytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(CoefficientFromBytes({0x00, 0x00, 0xA0, 0x3F}), 1.25f);
    // 0.98 and 1.2345 have no exact binary form, yet exact equality holds because the bytes carry
    // the float's bits unrounded.
    for (const float k : {0.75f, 0.98f, 1.2345f}) {
        EXPECT_EQ(CoefficientFromBytes(BytesOfCoefficient(k)), k);
    }
}

}  // namespace
}  // namespace vantrel
