#include "mqtt/broker_url.h"

#include <gtest/gtest.h>

namespace vantrel::mqtt {
namespace {

struct Accepted {
    const char* url;
    bool tls;
    const char* host;
    int port;
    const char* prefix;
};

TEST(BrokerUrl, AcceptsTheTwoSchemesWithTheirDefaults) {
    const Accepted cases[] = {
        {"mqtt://broker.lab", false, "broker.lab", 1883, "vantrel"},
        {"mqtt://broker.lab/", false, "broker.lab", 1883, "vantrel"},
        {"mqtts://broker.lab", true, "broker.lab", 8883, "vantrel"},
        {"mqtt://127.0.0.1:18830/lab/bench-7", false, "127.0.0.1", 18830, "lab/bench-7"},
        {"mqtts://10.0.0.2:8884/room 3/", true, "10.0.0.2", 8884, "room 3"},
        {"mqtt://[::1]:1884/x", false, "::1", 1884, "x"},
        {"mqtt://[::1]/x", false, "::1", 1883, "x"},
    };
    for (const Accepted& c : cases) {
        std::string error;
        const std::optional<BrokerUrl> b = ParseBrokerUrl(c.url, error);
        ASSERT_TRUE(b) << c.url << ": " << error;
        EXPECT_EQ(b->tls, c.tls) << c.url;
        EXPECT_EQ(b->host, c.host) << c.url;
        EXPECT_EQ(b->port, c.port) << c.url;
        EXPECT_EQ(b->prefix, c.prefix) << c.url;
    }
}

TEST(BrokerUrl, RefusesWithTheBadPartNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"broker.lab", "not a broker URL"},
        {"http://broker.lab/x", "unknown scheme \"http\""},
        {"MQTT://broker.lab", "unknown scheme \"MQTT\""},
        {"mqtt://", "not a host name"},
        {"mqtt://:1883/x", "not a host name"},
        {"mqtt://bro ker/x", "not a host name"},
        {"mqtt://host:0/x", "not a port (1 to 65535): 0"},
        {"mqtt://host:65536/x", "not a port (1 to 65535): 65536"},
        {"mqtt://host:18x/x", "not a port (1 to 65535): 18x"},
        {"mqtt://host:/x", "a ':' without a port"},
        {"mqtt://[::1/x", "without its ']'"},
        {"mqtt://user:secret@host/x", "--mqtt-credentials"},
        {"mqtt://host/a//b", "not a topic prefix"},
        {"mqtt://host/lab/+", "not a topic prefix"},
        {"mqtt://host/lab/#", "not a topic prefix"},
        {"mqtt://host//", "not a topic prefix"},
    };
    for (const auto& [url, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ParseBrokerUrl(url, error)) << url;
        EXPECT_NE(error.find(reason), std::string::npos) << url << " gave: " << error;
        EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace vantrel::mqtt
