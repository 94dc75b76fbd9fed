#include "app/core/broker_core.h"

Q_LOGGING_CATEGORY(vantrelMqtt, "vantrel.mqtt", QtInfoMsg)

namespace vantrel::qt {

std::unique_ptr<mqtt::BrokerPublisher> startPublisher(const mqtt::PublisherOptions& options,
                                                      std::string& error) {
    return mqtt::BrokerPublisher::start(
        options, [](const std::string& line) { qCInfo(vantrelMqtt, "%s", line.c_str()); }, error);
}

}  // namespace vantrel::qt
