// The broker options `record` and `serve` share: --mqtt URL and its companions, read into the
// publisher's options (mqtt/broker_publisher.h), and their help text.
#pragma once

#include <optional>

#include "app/cli/command_line.h"
#include "mqtt/broker_publisher.h"

namespace vantrel::cli {

// The publisher's options, when --mqtt is given; a companion without it, a URL that does not
// parse, a file that cannot be used: UsageError.
std::optional<mqtt::PublisherOptions> BrokerOptions(const ParsedArguments& args);

}  // namespace vantrel::cli

// What a subcommand's --help says of them (a literal, to join the subcommand's own).
#define VANTREL_CLI_BROKER_OPTIONS_HELP                                                \
    "  --mqtt URL         also publish every reading to an MQTT broker:\n"             \
    "                     mqtt://host[:port]/prefix or mqtts://... (README: topics)\n" \
    "  --mqtt-ca FILE     mqtts: the CA certificates to trust\n"                       \
    "  --mqtt-cert FILE, --mqtt-key FILE  mqtts: a client certificate and its key\n"   \
    "  --mqtt-credentials FILE  user name and password, a line each (mode 0600)\n"     \
    "  --mqtt-queue N, --mqtt-queue-bytes B  readings kept while the broker is\n"      \
    "                     away (default 100000, 32 MiB); past them the oldest go\n"
