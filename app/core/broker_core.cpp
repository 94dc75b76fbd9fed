/*
 * Starts the publisher with a log callback that keeps a redrawn terminal status line and the log
 * apart.
 */
#include "app/core/broker_core.h"

#include <cstdio>

Q_LOGGING_CATEGORY(vantrelMqtt, "vantrel.mqtt", QtInfoMsg)

namespace vantrel::qt {

std::unique_ptr<mqtt::BrokerPublisher> StartPublisher(const mqtt::PublisherOptions& options,
                                                      std::string& error, bool statusLine) {
    return mqtt::BrokerPublisher::start(
        options,
        [statusLine](const std::string& line) {
            // With info disabled nothing is logged below, so the status line is left standing.
            if (statusLine && vantrelMqtt().isInfoEnabled()) {
                std::fputs("\r\x1b[K", stderr);
            }
            qCInfo(vantrelMqtt, "%s", line.c_str());
        },
        error);
}

}  // namespace vantrel::qt
