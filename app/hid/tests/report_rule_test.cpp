/*
 * Runs the two feature-report checks on made-up hidapi results, so no device is needed. The get
 * check takes its byte counts and ID bytes from a table, the send check its counts from a short
 * loop.
 */
#include "app/hid/report_rule.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vantrel::hid {
namespace {

struct GetCase {
    int returned;
    std::uint8_t reportIdByte;
    bool received;
};

// int{} matters here: a uint8_t streams as a character, so ID 0 would come out as a NUL.
void PrintTo(const GetCase& c, std::ostream* os) {
    *os << "returned " << c.returned << ", byte 0 = " << int{c.reportIdByte};
}

class FeatureReportReceivedTest : public testing::TestWithParam<GetCase> {};

TEST_P(FeatureReportReceivedTest, OnlyNineBytesWithReportIdZeroCarryTheFrame) {
    const GetCase c = GetParam();
    EXPECT_EQ(FeatureReportReceived(c.returned, c.reportIdByte), c.received)
        << "returned " << c.returned << ", byte 0 = " << int{c.reportIdByte};
}

// Count and ID must both fit: {8, 0} fails on the count alone and {9, 1} on the ID alone.
INSTANTIATE_TEST_SUITE_P(Table, FeatureReportReceivedTest,
                         testing::Values(GetCase{9, 0, true},      // USB: ID kept, frame in 1..8
                                         GetCase{-1, 0, false},    // error
                                         GetCase{0, 0, false},     // nothing came back
                                         GetCase{7, 0, false},     // short
                                         GetCase{8, 0, false},     // short USB answer or no ID
                                         GetCase{8, 0x05, false},  // uhid frame in bytes 0..7
                                         GetCase{9, 1, false},     // not report 0
                                         GetCase{10, 0, false}));  // more than was asked

TEST(FeatureReportSent, OnlyAllNineBytesCount) {
    EXPECT_TRUE(FeatureReportSent(9));
    for (int returned : {-1, 0, 1, 8, 10}) {
        EXPECT_FALSE(FeatureReportSent(returned)) << returned;
    }
}

}  // namespace
}  // namespace vantrel::hid
