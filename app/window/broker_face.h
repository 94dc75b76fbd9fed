// The broker publisher as the window's programs offer it: its command-line options, its start
// from them, and its state in the window's title.
//
//   --mqtt URL                 publish every reading to the broker (mqtt://host[:port]/prefix,
//                              mqtts://...)
//   --mqtt-ca FILE             mqtts: the CA certificates to trust (default: the system's)
//   --mqtt-cert FILE, --mqtt-key FILE   mqtts: a client certificate and its key
//   --mqtt-credentials FILE    the user name and password, one line each (mode 0600)
//   --mqtt-queue N, --mqtt-queue-bytes B   the queue's bounds while the broker is away
//
// What the publisher tells goes to the logging category "vantrel.mqtt" (app/core/broker_core.h).
#pragma once

#include <QCommandLineParser>
#include <memory>
#include <optional>
#include <string>

#include "mqtt/broker_publisher.h"

class TOstrel;

// Adds the options above to `parser`.
void AddBrokerOptions(QCommandLineParser& parser);
// The publisher's options from a parsed command line: nothing when --mqtt is not given (the
// other options then refused); the reason in `error` when they do not hold.
std::optional<vantrel::mqtt::PublisherOptions> BrokerOptionsOf(const QCommandLineParser& parser,
                                                               std::string& error);

// Starts the publisher (null without options). When libmosquitto refuses its files the reason
// is printed and the process exits with 1, as for any refused command line.
std::unique_ptr<vantrel::mqtt::BrokerPublisher> StartBrokerPublisher(
    const std::optional<vantrel::mqtt::PublisherOptions>& options);

// The window's readings and instruments go to the publisher, which must outlive the window;
// its state follows the window's title once a second ("... — MQTT connected, 120 sent,
// 0 dropped").
void PublishWindow(TOstrel& window, vantrel::mqtt::BrokerPublisher& publisher);
