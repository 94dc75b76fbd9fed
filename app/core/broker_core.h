// The broker publisher as every program starts it: its log goes to the logging category
// "vantrel.mqtt" (shown from info up; never a password).
#pragma once

#include <QLoggingCategory>
#include <memory>
#include <string>

#include "mqtt/broker_publisher.h"

Q_DECLARE_LOGGING_CATEGORY(vantrelMqtt)

namespace vantrel::qt {

// Starts libmosquitto's thread and the first connection attempt; null with the reason in
// `error` when libmosquitto refuses the options. `statusLine`: stderr is a terminal whose last
// line is a status line redrawn in place; each logged line clears it first, so that the two do
// not run together (the status line is drawn again at its next update).
std::unique_ptr<mqtt::BrokerPublisher> StartPublisher(const mqtt::PublisherOptions& options,
                                                      std::string& error, bool statusLine = false);

}  // namespace vantrel::qt
