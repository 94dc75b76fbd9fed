// vantrel-cli list: every instrument present, one line each: its kind, hidraw node, product
// string, serial number, whether it could be opened, and its calibration coefficients as the
// program read them at its attachment. An instrument's node this user may not open is listed
// with the reason and the udev commands the window's notice gives.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/cli/cli_bench.h"
#include "app/cli/polling.h"
#include "app/cli/reading_text.h"
#include "app/cli/subcommand.h"
#include "app/hid/access_advice.h"
#include "app/hid/hidapi_controller.h"

namespace vantrel::cli {

namespace {

// The instruments present at start arrive within this time once the loop runs (each is opened
// on its worker first); the list is made when all three are there, or when it is over.
constexpr int kSettleMs = 1500;
constexpr int kLookMs = 10;

struct Refusal {
    std::string devnode;
    int error = 0;
};

// The hidraw node of a device of the HID service; empty for a simulated one.
std::string NodeOf(CliBench& bench, const HidDevice& device) {
    if (hid::HidapiController* service = bench.hidService()) {
        if (const std::optional<hid::HidNodeInfo> info = service->nodeOf(device)) {
            return info->devnode;
        }
    }
    return {};
}

// The serial number the kernel knows for a hidraw node (HID_UNIQ of its hid device; the USB
// serial number string), empty when it has none.
std::string SerialOf(const std::string& devnode) {
    const std::size_t slash = devnode.rfind('/');
    if (devnode.empty() || slash == std::string::npos) {
        return {};
    }
    std::ifstream uevent("/sys/class/hidraw/" + devnode.substr(slash + 1) + "/device/uevent");
    std::string line;
    while (std::getline(uevent, line)) {
        if (line.rfind("HID_UNIQ=", 0) == 0) {
            return line.substr(9);
        }
    }
    return {};
}

std::string CoefficientText(float k) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(k));
    return text;
}

std::string InstrumentLine(CliBench& bench, InstrumentKind kind, bool json) {
    Program& program = bench.program();
    const std::shared_ptr<HidDevice>& device = program.link().device(kind);
    const std::string node = NodeOf(bench, *device);
    const std::string product = device->productString();
    const std::string serial = SerialOf(node);
    std::vector<std::string> coefficients;
    if (kind == InstrumentKind::Logger) {
        coefficients = {CoefficientText(program.logger().state().Logger_Coefficient_CH1),
                        CoefficientText(program.logger().state().Logger_Coefficient_CH2)};
    } else if (kind == InstrumentKind::FreqMeter) {
        coefficients = {CoefficientText(program.freqMeter().state().FreqMeter_Coefficient)};
    }
    const std::string answering =
        StateOf(program, kind) == InstrumentState::Answering ? "answering" : "not answering";
    if (!json) {
        std::string line = std::string(CliName(kind)) + " " + (node.empty() ? "simulated" : node) +
                           " product \"" + product + "\" serial \"" + serial + "\" opened, " +
                           answering;
        if (!coefficients.empty()) {
            line += ", coefficients";
            for (const std::string& k : coefficients) {
                line += " " + k;
            }
        }
        return line;
    }
    std::string line = R"({"kind":")" + std::string(CliName(kind)) + R"(","node":)" +
                       (node.empty() ? "null" : JsonString(node)) + R"(,"product":)" +
                       JsonString(product) + R"(,"serial":)" + JsonString(serial) +
                       R"(,"opened":true,"answering":)" +
                       (answering == "answering" ? "true" : "false") + R"(,"coefficients":[)";
    for (std::size_t i = 0; i < coefficients.size(); ++i) {
        line += (i > 0 ? "," : "") + coefficients[i];
    }
    return line + "]}";
}

std::string RefusalLine(const Refusal& r, bool json) {
    const std::string advice = hid::AccessRefusedText(r.devnode, r.error, hid::FindRule());
    if (!json) {
        std::string indented;
        std::size_t start = 0;
        while (start <= advice.size()) {
            const std::size_t end = std::min(advice.find('\n', start), advice.size());
            if (end > start) {
                indented += "\n    " + advice.substr(start, end - start);
            }
            start = end + 1;
        }
        return "instrument " + r.devnode + " not opened: " + std::strerror(r.error) + indented;
    }
    return R"({"kind":null,"node":)" + JsonString(r.devnode) + R"(,"opened":false,"reason":)" +
           JsonString(std::strerror(r.error)) + R"(,"advice":)" + JsonString(advice) + "}";
}

int RunList(CommandContext& context) {
    const ParsedArguments args = ParseArguments(context.args, {{"--json"}, {"--demo"}}, 0);
    const bool json = args.has("--json");
    QCoreApplication app(context.argc, context.argv);
    CliBench bench({.demo = args.has("--demo"), .recordDirectory = {}, .generatorLists = false});
    std::vector<Refusal> refusals;
    bench.setAccessRefusedHandler([&refusals](const std::string& devnode, int error) {
        refusals.push_back({devnode, error});
    });
    Program& program = bench.program();
    const InstrumentKind kinds[] = {InstrumentKind::Logger, InstrumentKind::Generator,
                                    InstrumentKind::FreqMeter};
    QElapsedTimer waited;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        bool all = true;
        for (const InstrumentKind kind : kinds) {
            all = all && program.link().IsAttached(kind);
        }
        if (all || waited.elapsed() >= kSettleMs) {
            QCoreApplication::exit(0);
        }
    });
    bench.start();
    waited.start();
    look.start(kLookMs);
    QCoreApplication::exec();

    int listed = 0;
    for (const InstrumentKind kind : kinds) {
        if (program.link().IsAttached(kind)) {
            std::printf("%s\n", InstrumentLine(bench, kind, json).c_str());
            ++listed;
        }
    }
    for (const Refusal& r : refusals) {
        std::printf("%s\n", RefusalLine(r, json).c_str());
        ++listed;
    }
    if (listed == 0) {
        std::fputs("vantrel-cli list: no instrument found\n", stderr);
    }
    return 0;
}

}  // namespace

extern const Subcommand kListCommand{
    .name = "list",
    .summary = "list the instruments present, their nodes and coefficients",
    .usage = "vantrel-cli list [--json] [--demo]",
    .options = "  --json        one JSON object per line\n",
    .run = RunList,
};

}  // namespace vantrel::cli
