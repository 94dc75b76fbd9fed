// vantrel-cli serve: the SCPI server on the program without a window, until SIGINT/SIGTERM.
#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <memory>

#include "app/cli/broker_options.h"
#include "app/cli/cli_bench.h"
#include "app/cli/command_line.h"
#include "app/cli/stop_signals.h"
#include "app/cli/subcommand.h"
#include "app/core/broker_core.h"
#include "app/scpi/scpi_server.h"

namespace vantrel::cli {

namespace {

// A port alone; the address that goes with it is the one the help below names.
constexpr const char* kDefaultEndpoint = "5025";

// Checks the command line first, then builds the application, the bench, the publisher and the
// server in that order, and only then starts the bench and runs the loop. Locals are destroyed in
// reverse, so the signal handling and the server go before the publisher, the bench and the
// application. A UsageError becomes exit code 2; failures told with return 1 are run-time ones.
int runServe(CommandContext& context) {
    const ParsedArguments args = ParseArguments(context.args,
                                                {{"--scpi", true},
                                                 {"--record-dir", true},
                                                 {"--demo"},
                                                 {"--mqtt", true},
                                                 {"--mqtt-ca", true},
                                                 {"--mqtt-cert", true},
                                                 {"--mqtt-key", true},
                                                 {"--mqtt-credentials", true},
                                                 {"--mqtt-queue", true},
                                                 {"--mqtt-queue-bytes", true}},
                                                0);
    QString error;
    const std::optional<qt::ScpiEndpoint> endpoint = qt::ParseScpiEndpoint(
        QString::fromStdString(args.value("--scpi").value_or(kDefaultEndpoint)), &error);
    // The parser's own text becomes the refusal, so it is what the user reads above the usage
    // line.
    if (!endpoint) {
        throw UsageError(error.toStdString());
    }
    std::string directory;
    // Checked here, before the bench exists, so that a bad directory is refused at once and not at
    // the first record file.
    if (const std::optional<std::string> d = args.value("--record-dir")) {
        directory = WritableDirectory("--record-dir", *d);
    }
    const std::optional<mqtt::PublisherOptions> brokerOptions = BrokerOptions(args);

    // Must exist before the socket notifier and the server, which work through Qt's event loop.
    QCoreApplication app(context.argc, context.argv);
    CliBench bench({.demo = args.has("--demo"), .recordDirectory = directory});
    // Every reading the served program accepts goes to the broker too, as with record.
    std::unique_ptr<mqtt::BrokerPublisher> broker;
    if (brokerOptions) {
        std::string brokerError;
        // A client library that cannot be loaded is a failure at run time, not a refusal.
        if (!mqtt::BrokerPublisher::loadLibrary(brokerError)) {
            std::fprintf(stderr, "vantrel-cli serve: --mqtt: %s\n", brokerError.c_str());
            return 1;
        }
        broker = qt::StartPublisher(*brokerOptions, brokerError, false);
        // A null publisher means that the options were refused, with the reason in brokerError;
        // this is a bad command line, unlike the library failure above.
        if (!broker) {
            throw UsageError(brokerError);
        }
        // One publisher takes both observer roles. It is set before the bench starts, so the first
        // readings reach it too.
        bench.program().setObservers(broker.get(), broker.get());
    }
    qt::ScpiServer server(bench.program());
    // Listening comes before bench.start(): with a port already in use the command ends without
    // starting the bench.
    if (!server.listen(*endpoint, &error)) {
        std::fprintf(stderr, "vantrel-cli serve: cannot listen on %s:%u: %s\n",
                     qPrintable(endpoint->address.toString()), endpoint->port, qPrintable(error));
        return 1;
    }
    // The address and port come from the server and not from the request, so with port 0 the line
    // shows the port really taken.
    std::fprintf(stderr, "vantrel-cli: SCPI server on %s:%u\n",
                 qPrintable(server.address().toString()), server.port());
    std::fflush(stderr);
    // From here a signal no longer ends the process by itself. One that comes before exec() waits
    // as a byte in the pipe and is handled once the loop runs.
    StopSignals stop([](int) { QCoreApplication::exit(0); });
    bench.start();
    QCoreApplication::exec();
    if (broker) {
        // What waits is sent (a bounded wait), then the offline statuses.
        broker->stop();
    }
    return 0;
}

}  // namespace

// A const object at namespace scope is private to its file unless declared extern, and the table
// of subcommands needs this one's address.
extern const Subcommand kServeCommand{
    .name = "serve",
    .summary = "serve SCPI commands (PyVISA's TCPIP::host::port::SOCKET) until SIGINT/SIGTERM",
    .usage =
        "vantrel-cli serve [--scpi [ADDR:]PORT] [--record-dir DIR] [--mqtt URL [--mqtt-ca "
        "FILE] [--mqtt-cert FILE --mqtt-key FILE] [--mqtt-credentials FILE] [--mqtt-queue N] "
        "[--mqtt-queue-bytes B]] [--demo]",
    .options =
        "  --scpi [ADDR:]PORT  where to listen (default 127.0.0.1:5025; another address\n"
        "                      must be named; port 0 takes a free one, printed on stderr)\n"
        "  --record-dir DIR    where RECord:...:STATe ON creates the record files\n"
        "                      (default: here)\n" VANTREL_CLI_BROKER_OPTIONS_HELP
        "  The commands are listed in vantrel-cli(1) and README.\n",
    .run = runServe,
};

}  // namespace vantrel::cli
