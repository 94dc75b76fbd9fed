// Publishes every accepted reading and every instrument's presence to an MQTT broker through
// libmosquitto, whose own thread does all network I/O. The library is loaded at the first start()
// (mqtt/mosquitto_library.h): a program run without a broker never loads it.
//
// Topics (QoS 1):
//   <prefix>/<serial>/logger, <prefix>/<serial>/meter   one JSON payload per reading
//                                                       (reading_payload.h), not retained
//   <prefix>/<serial>/status    retained: "online", "absent" or "not answering"
//   <prefix>/bench/status       retained: "online" while connected; "offline" as the
//                               connection's last will and on a clean exit
// <serial> is the instrument's serial number, or <host name>-<logger|generator|meter> for an
// instrument without one. A connection has a single last will, so the instruments' statuses
// are not changed by it: a consumer reads them as stale while the bench's status is "offline".
// On a clean exit every instrument's status is set to "offline" as well.
//
// Readings wait in a queue bounded by count and by bytes (topic and payload) until the broker
// takes them; past either bound the oldest is dropped and counted. They are handed to
// libmosquitto a batch at a time (so they reach the broker up to 0.2 s after they were taken):
// the first of a batch by the reading that comes kHandOverEvery after the last hand-over (or
// finds the queue half full), the rest by libmosquitto's thread as the broker acknowledges;
// all of them on connecting, on a change of an instrument's presence and at exit. At most
// kInFlight readings are handed over without their acknowledgement; a connection lost
// meanwhile has libmosquitto send them again after it reconnects (QoS 1: a duplicate repeats
// its "seq"). The connection is retried with a backoff growing by 1 s per attempt up to 30 s,
// whatever the reason it failed (unreachable, refused, closed, silent: the keep-alive of 10 s
// ends a connection that does not answer). The statuses are published again on every connect.
//
// Threads: reading() and instrumentPresence() are called on the user-interface thread and never
// wait for the network: they format the payload and queue it under the publisher's lock, and at
// most hand it to libmosquitto, which only queues it for its thread. The callbacks run on
// libmosquitto's thread. state() may be called from any thread. The log is called on either
// thread, one line per change of the connection's state and per first drop after a drain; it
// never holds the password.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "mqtt/broker_url.h"
#include "mqtt/credentials_file.h"
#include "program/instrument_observer.h"
#include "recording/reading_observer.h"

struct mosquitto;
struct mosquitto_message;

namespace vantrel::mqtt {

struct MosquittoLibrary;

struct PublisherOptions {
    BrokerUrl broker;
    std::string caFile;    // mqtts: the CA certificates to trust (empty: the system's)
    std::string certFile;  // mqtts: a client certificate, with its key
    std::string keyFile;
    std::optional<Credentials> credentials;
    std::size_t queueCount = 100000;
    std::size_t queueBytes = 32U << 20U;
};

// The options of the command line: --mqtt URL, --mqtt-ca FILE, --mqtt-cert FILE,
// --mqtt-key FILE, --mqtt-credentials FILE, --mqtt-queue COUNT, --mqtt-queue-bytes BYTES,
// given as their texts (empty: not given). Checks what can be checked before a connection:
// the URL, the files (readable; the credentials' permissions), the bounds.
struct PublisherArguments {
    std::string url, ca, cert, key, credentials, queueCount, queueBytes;
};
std::optional<PublisherOptions> PublisherOptionsOf(const PublisherArguments& arguments,
                                                   std::string& error);

struct PublisherState {
    bool connected = false;
    std::string connection;       // "connected", "connecting", or the last failure in words
    std::uint64_t published = 0;  // readings acknowledged by the broker
    std::uint64_t dropped = 0;    // readings dropped from the full queue
    std::size_t queued = 0;       // readings waiting, handed over ones included
};

class BrokerPublisher final : public ReadingObserver, public InstrumentObserver {
  public:
    using Log = std::function<void(const std::string&)>;
    static constexpr std::size_t kInFlight = 200;
    // The user-interface thread hands a reading to libmosquitto at most once per this time; the
    // readings queued meanwhile follow from libmosquitto's own thread when the broker
    // acknowledges it. Every hand-over from another thread wakes libmosquitto's thread, which
    // costs more than the reading itself; a batch wakes it once.
    static constexpr std::chrono::milliseconds kHandOverEvery{200};

    // Loads libmosquitto, as the first start() does; false with the reason in `error` when the
    // library or one of its functions is missing. A program that tells a failure at run time
    // from a refused command line asks this before start().
    static bool loadLibrary(std::string& error);
    // Starts libmosquitto's thread and the first connection attempt; nothing with the reason in
    // `error` when libmosquitto cannot be loaded or refuses the options (a CA or key file it
    // cannot use).
    static std::unique_ptr<BrokerPublisher> start(PublisherOptions options, Log log,
                                                  std::string& error);
    // Waits up to `drainFor` for the queue to empty while connected, publishes the offline
    // statuses, disconnects and stops libmosquitto's thread.
    ~BrokerPublisher() override;
    void stop(std::chrono::milliseconds drainFor = std::chrono::milliseconds(2000));
    BrokerPublisher(const BrokerPublisher&) = delete;
    BrokerPublisher& operator=(const BrokerPublisher&) = delete;

    void reading(const Reading& reading) override;
    void instrumentPresence(InstrumentKind kind, const std::string& serial,
                            InstrumentPresence presence) override;

    PublisherState state() const;
    // "MQTT connected, 12345 sent, 0 dropped" and the like, for a status line or title.
    std::string stateText() const;

  private:
    struct Message {
        std::string topic;
        std::string payload;
    };
    BrokerPublisher(PublisherOptions options, Log log);

    static void onConnect(mosquitto* m, void* self, int rc);
    static void onDisconnect(mosquitto* m, void* self, int rc);
    static void onPublish(mosquitto* m, void* self, int mid);

    // Under m_mutex.
    // Hands up to `most` queued readings over (up to kInFlight unacknowledged) when connected;
    // unless `now`, only once kHandOverEvery has passed since the last hand-over or with the
    // queue half full.
    void pumpLocked(bool now, std::size_t most = SIZE_MAX);
    void publishStatusesLocked();
    void setConnectionLocked(bool connected, const std::string& words);
    std::string serialLevelLocked(InstrumentKind kind) const;

    PublisherOptions m_options;
    Log m_log;
    std::string m_host;
    const MosquittoLibrary* m_lib = nullptr;
    mosquitto* m_mosq = nullptr;
    bool m_started = false;

    mutable std::mutex m_mutex;
    std::deque<Message> m_queue;
    std::size_t m_queueBytes = 0;
    std::set<int> m_inFlight;  // message ids of readings handed over, not yet acknowledged
    std::uint64_t m_sequence = 0;
    std::uint64_t m_published = 0;
    std::uint64_t m_dropped = 0;
    bool m_dropping = false;  // a drop was logged and the queue has not drained since
    bool m_connected = false;
    long m_offsetHour = -1;  // the local date and hour m_offsetMinutes is for
    int m_offsetMinutes = 0;
    std::chrono::steady_clock::time_point m_handedOver{};
    std::string m_connection = "connecting";
    std::array<std::string, kInstrumentKinds> m_serials;
    std::map<std::string, std::string> m_statuses;  // topic -> retained status text
};

}  // namespace vantrel::mqtt
