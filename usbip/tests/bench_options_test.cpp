/*
 * Checks ParseBenchOptions() with two tables, one of command lines that must parse and one of
 * those that must throw. Accepted rows are compared through Offers(), which flattens the parsed
 * offers to strings, and through the server options. Refused rows are matched by a part of the
 * exception's text. The arguments of a row are printed when it fails, so a new case needs only a
 * new row.
 */
#include "usbip/bench_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::usbip {
namespace {

using Args = std::vector<std::string>;

// What the offers come to: "KIND:SERIAL" in bus id order.
std::vector<std::string> Offers(const BenchOptions& o) {
    std::vector<std::string> out;
    for (const Offer& offer : o.offers) {
        out.push_back(KindName(offer.kind) + ":" + offer.serial);
    }
    return out;
}

TEST(BenchOptions, AcceptedCommandLines) {
    struct Case {
        Args args;
        std::vector<std::string> offers;
        std::string address;
        std::uint16_t port;
        bool verbose;
    };
    // A kind without --serial keeps its default, and "meter,logger" comes out meter first because
    // the order of the list sets the bus ids. In "--serial=logger=A" the first '=' ends the
    // option's name and the second ends the kind. When a kind's serial is given twice, the last
    // one stands.
    const Case cases[] = {
        {{}, {"logger:QXL-0001", "generator:QXG-0001", "meter:QXF-0001"}, "127.0.0.1", 3240, false},
        {{"--offer", "meter,logger"},
         {"meter:QXF-0001", "logger:QXL-0001"},
         "127.0.0.1",
         3240,
         false},
        {{"--offer=generator", "--serial", "generator=G 42/x"},
         {"generator:G 42/x"},
         "127.0.0.1",
         3240,
         false},
        {{"--serial=logger=A", "--serial", "logger=B"},
         {"logger:B", "generator:QXG-0001", "meter:QXF-0001"},
         "127.0.0.1",
         3240,
         false},
        {{"--address", "::1", "--port=0", "--verbose"},
         {"logger:QXL-0001", "generator:QXG-0001", "meter:QXF-0001"},
         "::1",
         0,
         true},
        {{"--port", "65535", "--offer", "logger"}, {"logger:QXL-0001"}, "127.0.0.1", 65535, false},
    };
    for (const Case& c : cases) {
        const BenchOptions o = ParseBenchOptions(c.args);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(Offers(o), c.offers) << what;
        EXPECT_EQ(o.server.address, c.address) << what;
        EXPECT_EQ(o.server.port, c.port) << what;
        EXPECT_EQ(o.server.logExchanges, c.verbose) << what;
    }
    // These flags have no column in the table, so they are checked alone.
    EXPECT_TRUE(ParseBenchOptions({"--help"}).help);
    EXPECT_TRUE(ParseBenchOptions({"--version"}).version);
}

TEST(BenchOptions, RefusedCommandLinesSayWhy) {
    struct Case {
        Args args;
        const char* reason;
    };
    // 65536 and 127 characters are each one past the upper limit. "a\nb" has an allowed length and
    // is refused for its newline alone.
    const Case cases[] = {
        {{"--offer", "logger,logger"}, "the logger is offered twice"},
        {{"--offer", "logger,scope"}, "unknown instrument 'scope'"},
        {{"--offer", ""}, "unknown instrument ''"},
        {{"--offer"}, "--offer needs a value"},
        {{"--port", "65536"}, "--port needs a number from 0 to 65535, not '65536'"},
        {{"--port", "-1"}, "not '-1'"},
        {{"--port", "3240x"}, "not '3240x'"},
        {{"--serial", "logger"}, "--serial needs KIND=TEXT"},
        {{"--serial", "logger="}, "1 to 126 printable ASCII characters"},
        {{"--serial", "logger=" + std::string(127, 'x')}, "1 to 126 printable ASCII characters"},
        {{"--serial", "logger=a\nb"}, "1 to 126 printable ASCII characters"},
        {{"--offer", "meter", "--serial", "logger=X"}, "for the logger, which is not offered"},
        {{"--listen"}, "unknown option '--listen'"},
        {{"3240"}, "unknown option '3240'"},
    };
    for (const Case& c : cases) {
        const std::string what = testing::PrintToString(c.args);
        try {
            // Getting past this call is the failure. ADD_FAILURE() doesn't return, so the
            // remaining rows still run; an exception of another type isn't caught here and fails
            // the test.
            ParseBenchOptions(c.args);
            ADD_FAILURE() << what << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace vantrel::usbip
