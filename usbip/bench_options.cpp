/*
 * Turns the command line into a BenchOptions, or throws std::invalid_argument with the reason for
 * a refusal. The list must begin after the program's name, since its first element is already read
 * as an option. ParseBenchOptions() works in two stages: the loop reads the options and gathers
 * the offered kinds and the serial numbers, then the offers are built with default serials and the
 * given ones are laid over them. Kind(), Port() and Serial() check single values on the way.
 */
#include "usbip/bench_options.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>

namespace vantrel::usbip {

namespace {

// A descriptor's length is one byte and counts its own two header bytes, so 126 units of two bytes
// make 254, and one more would not fit.
constexpr std::size_t kMaxSerial = 126;  // the UTF-16 units a string descriptor holds

std::invalid_argument Refused(const std::string& reason) {
    return std::invalid_argument(reason);
}

// Empty parts are kept: "logger,,meter" gives three parts and an empty text gives one, so Kind()
// gets to see a stray comma. For the last part the count is huge and substr() stops at the end of
// the text.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos) {
            return parts;
        }
        from = at + 1;
    }
}

InstrumentKind Kind(const std::string& name) {
    const std::optional<InstrumentKind> kind = KindNamed(name);
    if (!kind) {
        throw Refused("unknown instrument '" + name + "' (logger, generator or meter)");
    }
    return *kind;
}

std::uint16_t Port(const std::string& text) {
    const bool digits =
        !text.empty() && text.size() <= 5 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // At most five digits reach stoul(), so it cannot overflow. Anything else becomes 65536, which
    // the range check below refuses along with numbers such as 70000.
    const unsigned long port = digits ? std::stoul(text) : 65536;
    if (port > 65535) {
        throw Refused("--port needs a number from 0 to 65535, not '" + text + "'");
    }
    return static_cast<std::uint16_t>(port);
}

std::string Serial(const std::string& text) {
    const bool printable =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    // all_of() is true for an empty text, hence the separate test for it.
    if (text.empty() || text.size() > kMaxSerial || !printable) {
        throw Refused("a serial number is 1 to 126 printable ASCII characters");
    }
    return text;
}

}  // namespace

BenchOptions ParseBenchOptions(const std::vector<std::string>& arguments) {
    BenchOptions options;
    std::vector<InstrumentKind> kinds = {InstrumentKind::Logger, InstrumentKind::Generator,
                                         InstrumentKind::FreqMeter};
    // Held back until the loop ends, so --serial may stand before the --offer that names its
    // instrument.
    std::vector<std::pair<InstrumentKind, std::string>> serials;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // Only the first '=' splits an option, so "--serial=logger=A=B" leaves "logger=A=B" as the
        // value; the split at its own first '=' then gives the serial "A=B".
        if (const std::size_t eq = name.find('=');
            name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        // Without an inline value this takes the next argument, whatever it looks like, and moves
        // i on so that the loop does not read it again as an option. Call it once per option.
        const auto takeValue = [&]() -> std::string {
            if (value) {
                return *value;
            }
            if (i + 1 >= arguments.size()) {
                throw Refused(name + " needs a value");
            }
            return arguments[++i];
        };
        if (name == "-h" || name == "--help") {
            // Parsing goes on after this, so a bad option later in the line is still refused.
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else if (name == "--verbose") {
            options.server.logExchanges = true;
        } else if (name == "--offer") {
            // A list replaces the default three, and a later --offer replaces an earlier one;
            // duplicates are refused only within one list.
            kinds.clear();
            for (const std::string& part : Split(takeValue(), ',')) {
                const InstrumentKind kind = Kind(part);
                if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) {
                    throw Refused("the " + part + " is offered twice");
                }
                kinds.push_back(kind);
            }
        } else if (name == "--serial") {
            const std::string text = takeValue();
            const std::size_t eq = text.find('=');
            if (eq == std::string::npos) {
                throw Refused("--serial needs KIND=TEXT, not '" + text + "'");
            }
            serials.emplace_back(Kind(text.substr(0, eq)), Serial(text.substr(eq + 1)));
        } else if (name == "--address") {
            options.server.address = takeValue();
        } else if (name == "--port") {
            options.server.port = Port(takeValue());
        } else {
            throw Refused("unknown option '" + arguments[i] + "'");
        }
    }
    for (const InstrumentKind kind : kinds) {
        options.offers.push_back({kind, DefaultSerial(kind)});
    }
    // Applied in the order given, so the last serial number for an instrument wins.
    for (const auto& [kind, serial] : serials) {
        const auto offer = std::find_if(options.offers.begin(), options.offers.end(),
                                        [kind = kind](const Offer& o) { return o.kind == kind; });
        if (offer == options.offers.end()) {
            throw Refused("a serial number for the " + KindName(kind) + ", which is not offered");
        }
        offer->serial = serial;
    }
    return options;
}

// The defaults are written out by hand here, so a change to the kinds in ParseBenchOptions() or to
// the default serials, address or port has to be repeated in this text.
std::string BenchUsage() {
    return "Usage: vantrel-usbip-bench [option...]\n"
           "Offers the simulated bench instruments as USB devices over USB/IP, for the kernel's\n"
           "vhci-hcd to attach with the usbip tools:\n"
           "  vantrel-usbip-bench &\n"
           "  sudo modprobe vhci-hcd\n"
           "  sudo usbip attach -r 127.0.0.1 -b 1-1\n"
           "  vantrel\n"
           "\n"
           "Options:\n"
           "  --offer LIST         instruments to offer as bus ids 1-1, 1-2, ... in this order,\n"
           "                       comma-separated (default logger,generator,meter)\n"
           "  --serial KIND=TEXT   the serial number of an offered instrument (default\n"
           "                       QXL-0001, QXG-0001, QXF-0001)\n"
           "  --address ADDRESS    numeric IPv4 or IPv6 address to listen on (default 127.0.0.1)\n"
           "  --port PORT          TCP port to listen on (default 3240; 0: any free port)\n"
           "  --verbose            log every feature report exchanged\n"
           "  -h, --help           print this text and end\n"
           "  --version            print the version and end\n";
}

}  // namespace vantrel::usbip
