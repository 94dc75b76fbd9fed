/*
 * Carries the MQTT settings from the command line to a running publisher and ties that to the
 * window. The options are registered before the parser processes the arguments and read into an
 * optional afterwards, which decides whether a publisher is started. An empty optional comes out
 * as a null pointer, so the caller must check it before PublishWindow, which takes a reference.
 */
#include "app/window/broker_face.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/core/broker_core.h"
#include "app/window/ostrel.h"
#include "program/program.h"

namespace {

const char* const kOptionNames[] = {
    "mqtt",       "mqtt-ca",         "mqtt-cert", "mqtt-key", "mqtt-credentials",
    "mqtt-queue", "mqtt-queue-bytes"};

}  // namespace

void AddBrokerOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("mqtt"),
                      QStringLiteral("Publishes every reading to the MQTT broker at URL "
                                     "(mqtt://host[:port]/prefix or mqtts://...)."),
                      QStringLiteral("URL")});
    parser.addOption({QStringLiteral("mqtt-ca"),
                      QStringLiteral("mqtts: trusts the CA certificates of FILE."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("mqtt-cert"),
                      QStringLiteral("mqtts: the client certificate of FILE."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("mqtt-key"),
                      QStringLiteral("mqtts: the client certificate's key in FILE."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("mqtt-credentials"),
                      QStringLiteral("Reads the broker's user name and password from FILE, "
                                     "one line each (mode 0600)."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("mqtt-queue"),
                      QStringLiteral("Keeps at most N readings while the broker is away "
                                     "(default 100000)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("mqtt-queue-bytes"),
                      QStringLiteral("Keeps at most B bytes of readings while the broker is "
                                     "away (default 33554432)."),
                      QStringLiteral("B")});
}

std::optional<vantrel::mqtt::PublisherOptions> BrokerOptionsOf(const QCommandLineParser& parser,
                                                               std::string& error) {
    // An option that was not given yields an empty string, since none is registered with a
    // default.
    const auto value = [&parser](const char* name) {
        return parser.value(QString::fromLatin1(name)).toStdString();
    };
    if (!parser.isSet(QStringLiteral("mqtt"))) {
        // The array's order, not the command line's, picks the option named: with --mqtt-key and
        // --mqtt-ca both given, the message is "--mqtt-ca needs --mqtt URL".
        for (const char* name : kOptionNames) {
            if (parser.isSet(QString::fromLatin1(name))) {
                error = "--" + std::string(name) + " needs --mqtt URL";
                return std::nullopt;
            }
        }
        // Also an empty result, but with error untouched: only its text tells this from a refusal,
        // so it must be empty on entry.
        return std::nullopt;
    }
    return vantrel::mqtt::PublisherOptionsOf(
        {value("mqtt"), value("mqtt-ca"), value("mqtt-cert"), value("mqtt-key"),
         value("mqtt-credentials"), value("mqtt-queue"), value("mqtt-queue-bytes")},
        error);
}

std::unique_ptr<vantrel::mqtt::BrokerPublisher> StartBrokerPublisher(
    const std::optional<vantrel::mqtt::PublisherOptions>& options) {
    if (!options) {
        return nullptr;
    }
    std::string error;
    auto publisher = vantrel::qt::StartPublisher(*options, error);
    if (!publisher) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // _Exit need not flush stdio buffers, so the open output streams are flushed first.
        std::fflush(nullptr);
        // Without running the static objects' destructors: the application object is alive on
        // main()'s stack and Qt's threads with it, and tearing Qt's statics down under them
        // crashed now and then ("QMutex: destroying locked mutex", SIGSEGV). Nothing has been
        // recorded or sent yet.
        std::_Exit(1);
    }
    return publisher;
}

void PublishWindow(TOstrel& window, vantrel::mqtt::BrokerPublisher& publisher) {
    window.program().setObservers(&publisher, &publisher);
    // Taken once, so each update replaces the state instead of appending another; a title set
    // elsewhere later is overwritten at the next tick.
    const QString caption = window.windowTitle();
    // The window owns the timer, so the ticks, which use the publisher by reference, end with the
    // window.
    auto* timer = new QTimer(&window);
    const auto show = [&window, &publisher, caption] {
        window.setWindowTitle(caption + QStringLiteral(" \u2014 ") +
                              QString::fromStdString(publisher.stateText()));
    };
    QObject::connect(timer, &QTimer::timeout, &window, show);
    timer->start(1000);
    // The first timeout comes only after a second, so the state is shown once now.
    show();
}
