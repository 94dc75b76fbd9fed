#include "app/cli/broker_options.h"

namespace vantrel::cli {

// The publisher's options, when --mqtt is given; its companions without it, a URL that does not
// parse, a file that cannot be used: UsageError.
std::optional<mqtt::PublisherOptions> BrokerOptions(const ParsedArguments& args) {
    const auto text = [&args](const char* name) { return args.value(name).value_or(""); };
    if (!args.has("--mqtt")) {
        for (const char* name : {"--mqtt-ca", "--mqtt-cert", "--mqtt-key", "--mqtt-credentials",
                                 "--mqtt-queue", "--mqtt-queue-bytes"}) {
            if (args.has(name)) {
                throw UsageError(std::string(name) + " needs --mqtt URL");
            }
        }
        return std::nullopt;
    }
    std::string error;
    std::optional<mqtt::PublisherOptions> options = mqtt::PublisherOptionsOf(
        {text("--mqtt"), text("--mqtt-ca"), text("--mqtt-cert"), text("--mqtt-key"),
         text("--mqtt-credentials"), text("--mqtt-queue"), text("--mqtt-queue-bytes")},
        error);
    if (!options) {
        throw UsageError(error);
    }
    return options;
}

}  // namespace vantrel::cli
