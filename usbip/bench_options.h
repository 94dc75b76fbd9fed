// The command line of vantrel-usbip-bench:
//
//   vantrel-usbip-bench [--offer LIST] [--serial KIND=TEXT]... [--address ADDRESS] [--port PORT]
//                       [--verbose] [--help] [--version]
//
// --offer: the instruments to offer, in bus id order, comma-separated, each kind at most once
// (default logger,generator,meter). --serial: the serial number string of an offered kind,
// 1 to 126 printable ASCII characters (default DefaultSerial()). --address: a numeric IPv4 or
// IPv6 address to listen on (default 127.0.0.1). --port: 0 to 65535 (default 3240; 0 takes any
// free port). --verbose: log every feature report exchanged. Each option that takes a value
// takes it as the next argument or after '='.
#pragma once

#include <string>
#include <vector>

#include "usbip/offered_bench.h"
#include "usbip/usbip_server.h"

namespace vantrel::usbip {

struct BenchOptions {
    std::vector<Offer> offers;
    ServerOptions server;
    bool help = false;
    bool version = false;
};

// The options of `arguments` (without the program's name). Throws std::invalid_argument with a
// one-line reason for a command line that is refused.
BenchOptions ParseBenchOptions(const std::vector<std::string>& arguments);

// The --help text.
std::string BenchUsage();

}  // namespace vantrel::usbip
