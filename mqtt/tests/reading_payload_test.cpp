#include "mqtt/reading_payload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace vantrel::mqtt {
namespace {

Reading TenBitReading() {
    Reading r;
    r.source = ReadingSource::Logger;
    r.at = {{2026, 12, 25}, {9, 7, 3, 45}};
    r.mode = "10bit";
    r.status = 24;
    r.values[0] = {"v1", "V", 1.2058, 5, 3};
    r.values[1] = {"k1", "", 1.0, 4, 3};
    r.values[2] = {"v2", "V", -0.0049, 5, 3};
    r.values[3] = {"k2", "", 0.987, 4, 3};
    r.count = 4;
    return r;
}

TEST(ReadingPayload, LoggerReadingAsTheLineWritesItsValues) {
    EXPECT_EQ(ReadingPayload(TenBitReading(), "A1B2", 17, 60),
              "{\"seq\":17,\"time\":\"2026-12-25T09:07:03.045+01:00\",\"kind\":\"logger\","
              "\"serial\":\"A1B2\",\"mode\":\"10bit\",\"status\":24,"
              "\"values\":{\"v1\":1.206,\"k1\":1.000,\"v2\":-0.005,\"k2\":0.987},"
              "\"units\":{\"v1\":\"V\",\"v2\":\"V\"}}");
}

TEST(ReadingPayload, MeterReadingAndAnswerWithoutSamples) {
    Reading meter;
    meter.source = ReadingSource::Meter;
    meter.at = {{2027, 1, 2}, {23, 59, 59, 999}};
    meter.mode = "frequency";
    meter.values[0] = {"frequency", "Hz", 1000000.0, 0, 0};
    meter.values[1] = {"state", "", 1.0, 0, 0};
    meter.count = 2;
    EXPECT_EQ(ReadingPayload(meter, "", 1, -330),
              "{\"seq\":1,\"time\":\"2027-01-02T23:59:59.999-05:30\",\"kind\":\"meter\","
              "\"serial\":\"\",\"mode\":\"frequency\",\"values\":{\"frequency\":1000000,"
              "\"state\":1},\"units\":{\"frequency\":\"Hz\"}}");

    Reading bare;
    bare.at = meter.at;
    EXPECT_EQ(ReadingPayload(bare, "x", 2, 0),
              "{\"seq\":2,\"time\":\"2027-01-02T23:59:59.999+00:00\",\"kind\":\"logger\","
              "\"serial\":\"x\",\"values\":{},\"units\":{}}");
}

TEST(ReadingPayload, NonFiniteValuesAndAwkwardSerialsStayValidJson) {
    Reading r = TenBitReading();
    r.values[0].value = std::numeric_limits<double>::quiet_NaN();
    r.values[2].value = std::numeric_limits<double>::infinity();
    const std::string p = ReadingPayload(r, "a\"b\\c\x01", 3, 0);
    EXPECT_NE(p.find("\"serial\":\"a\\\"b\\\\c\\u0001\""), std::string::npos) << p;
    EXPECT_NE(p.find("\"v1\":null,\"k1\":1.000,\"v2\":null"), std::string::npos) << p;
}

TEST(TopicLevel, WildcardsSeparatorsAndControlsBecomeUnderscores) {
    EXPECT_EQ(TopicLevel("SN-0042"), "SN-0042");
    EXPECT_EQ(TopicLevel("a/b+c#d\te"), "a_b_c_d_e");
    EXPECT_EQ(ReadingTopic("lab/r1", "SN-1", ReadingSource::Meter), "lab/r1/SN-1/meter");
}

TEST(LocalUtcOffset, FollowsTheZoneRuleOfTheMoment) {
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    EXPECT_EQ(LocalUtcOffsetMinutes({{2026, 1, 15}, {12, 0, 0, 0}}), 60);
    EXPECT_EQ(LocalUtcOffsetMinutes({{2026, 7, 15}, {12, 0, 0, 0}}), 120);
    ::setenv("TZ", "Asia/Kolkata", 1);
    ::tzset();
    EXPECT_EQ(LocalUtcOffsetMinutes({{2026, 7, 15}, {12, 0, 0, 0}}), 330);
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    EXPECT_EQ(LocalUtcOffsetMinutes({{2026, 1, 15}, {12, 0, 0, 0}}), -300);
    if (saved) {
        ::setenv("TZ", previous.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace
}  // namespace vantrel::mqtt
