/*
 * Publishes instrument readings and status texts to an MQTT broker through libmosquitto, whose own
 * thread runs the network and the callbacks. A reading becomes a message in a bounded queue,
 * pumpLocked() hands it to the library, and it counts as published once onPublish() reports the
 * broker's acknowledgement, which also makes room for the next. Statuses live in a map by topic
 * and are sent again, retained, at each accepted connection. One mutex guards the state shared by
 * callers and callbacks; functions ending in Locked expect it to be held. start() must finish
 * configuring the client before it connects and starts the thread, and stop() undoes this in
 * reverse.
 */
#include "mqtt/broker_publisher.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include "link/diagnostic_log.h"
#include "mqtt/mosquitto_library.h"
#include "mqtt/reading_payload.h"

namespace vantrel::mqtt {

namespace {

// Under MQTT a broker gives up a client that stays silent for one and a half times this, here 15
// s, and then publishes its will.
constexpr int kKeepAliveSeconds = 10;
constexpr const char* kOffline = "offline";

std::string HostName() {
    char name[256] = {};
    // The buffer is zeroed and its last byte is never offered, so the name is terminated even if
    // it was cut short.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "bench";
    }
    return name;
}

// The switch has no default, so a compiler can warn about an enumerator without words; the last
// return serves values outside the enumeration.
std::string_view PresenceWords(InstrumentPresence presence) {
    switch (presence) {
        case InstrumentPresence::Online:
            return "online";
        case InstrumentPresence::Absent:
            return "absent";
        case InstrumentPresence::NotAnswering:
            return "not answering";
    }
    return "absent";
}

std::string_view KindLevel(InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Logger:
            return "logger";
        case InstrumentKind::Generator:
            return "generator";
        case InstrumentKind::FreqMeter:
            return "meter";
    }
    return "instrument";
}

bool Readable(const std::string& path, const char* what, std::string& error) {
    if (::access(path.c_str(), R_OK) != 0) {
        error = std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// from_chars takes neither a leading space nor a sign, and the end check refuses trailing text:
// "12k" and "-5" fail, as do "0" and a number too large for size_t. The value is returned only if
// the whole text was used.
std::optional<std::size_t> Bound(const std::string& text, const char* option, std::string& error) {
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value == 0) {
        error = std::string(option) + ": not a positive whole number: " + text;
        return std::nullopt;
    }
    return value;
}

// Return codes 1 to 5 are those MQTT 3.1.1 defines for a refused connection; others get the
// library's wording.
std::string ConnackWords(const MosquittoLibrary& lib, int rc) {
    switch (rc) {
        case 1:
            return "refused by the broker: protocol version not accepted";
        case 2:
            return "refused by the broker: client identifier rejected";
        case 3:
            return "refused by the broker: server unavailable";
        case 4:
            return "refused by the broker: bad user name or password";
        case 5:
            return "refused by the broker: not authorised";
        default:
            return std::string("refused by the broker: ") + lib.connackString(rc);
    }
}

}  // namespace

// Turns the command line's texts into options, or returns nullopt with the reason in error. The
// URL is parsed first because the checks of the TLS files depend on its scheme. A bound left empty
// keeps the default of PublisherOptions.
std::optional<PublisherOptions> PublisherOptionsOf(const PublisherArguments& a,
                                                   std::string& error) {
    PublisherOptions o;
    const std::optional<BrokerUrl> broker = ParseBrokerUrl(a.url, error);
    if (!broker) {
        error = "--mqtt: " + error;
        return std::nullopt;
    }
    o.broker = *broker;
    if (!o.broker.tls && (!a.ca.empty() || !a.cert.empty() || !a.key.empty())) {
        error = "--mqtt-ca, --mqtt-cert and --mqtt-key need an mqtts:// broker";
        return std::nullopt;
    }
    // True when exactly one of the two is given.
    if (a.cert.empty() != a.key.empty()) {
        error = "--mqtt-cert and --mqtt-key go together";
        return std::nullopt;
    }
    // Evaluation stops at the first unreadable file, so error names that one.
    if ((!a.ca.empty() && !Readable(a.ca, "CA file", error)) ||
        (!a.cert.empty() && !Readable(a.cert, "client certificate", error)) ||
        (!a.key.empty() && !Readable(a.key, "client key", error))) {
        error = "--mqtt: " + error;
        return std::nullopt;
    }
    o.caFile = a.ca;
    o.certFile = a.cert;
    o.keyFile = a.key;
    if (!a.credentials.empty()) {
        o.credentials = ReadCredentialsFile(a.credentials, error);
        if (!o.credentials) {
            error = "--mqtt-credentials: " + error;
            return std::nullopt;
        }
    }
    if (!a.queueCount.empty()) {
        const std::optional<std::size_t> n = Bound(a.queueCount, "--mqtt-queue", error);
        if (!n) {
            return std::nullopt;
        }
        o.queueCount = *n;
    }
    if (!a.queueBytes.empty()) {
        const std::optional<std::size_t> n = Bound(a.queueBytes, "--mqtt-queue-bytes", error);
        if (!n) {
            return std::nullopt;
        }
        o.queueBytes = *n;
    }
    return o;
}

// The host name is looked up once, so the client identifier and the topics agree on it for the
// whole run.
BrokerPublisher::BrokerPublisher(PublisherOptions options, Log log)
    : m_options(std::move(options)), m_log(std::move(log)), m_host(TopicLevel(HostName())) {}

bool BrokerPublisher::loadLibrary(std::string& error) {
    return LoadMosquitto(error) != nullptr;
}

// Returns nullptr with the reason in error if the client cannot be set up. The half-built object
// then cleans up after itself: stop() returns at once because m_started is false, and the
// destructor frees the client if there is one. A broker that is merely unreachable is no failure
// here.
std::unique_ptr<BrokerPublisher> BrokerPublisher::start(PublisherOptions options, Log log,
                                                        std::string& error) {
    const MosquittoLibrary* library = LoadMosquitto(error);
    if (library == nullptr) {
        error = "--mqtt: " + error;
        return nullptr;
    }
    const MosquittoLibrary& lib = *library;
    std::unique_ptr<BrokerPublisher> p(new BrokerPublisher(std::move(options), std::move(log)));
    // Set before the client exists, since the destructor needs it to free the client.
    p->m_lib = library;
    const PublisherOptions& o = p->m_options;
    // The process number keeps two programs on one host apart; a broker drops the older connection
    // when a second one arrives with the same identifier.
    const std::string clientId = "vantrel-" + p->m_host + "-" + std::to_string(::getpid());
    // The library passes this pointer back to the callbacks as self, so the object must stay at
    // its address; moving the unique_ptr does not change that.
    p->m_mosq = lib.create(clientId.c_str(), true, p.get());
    if (p->m_mosq == nullptr) {
        error = std::string("cannot create the MQTT client: ") + std::strerror(errno);
        return nullptr;
    }
    lib.intOption(p->m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    lib.connectCallbackSet(p->m_mosq, &BrokerPublisher::onConnect);
    lib.disconnectCallbackSet(p->m_mosq, &BrokerPublisher::onDisconnect);
    lib.publishCallbackSet(p->m_mosq, &BrokerPublisher::onPublish);
    // Linear: 1 s, 2 s, 3 s, ... up to 30 s between attempts (libmosquitto's "exponential" one
    // squares the count, 1, 4, 9, 16 s, and would keep a broker back after a short outage waiting
    // for long).
    lib.reconnectDelaySet(p->m_mosq, 1, 30, false);
    // The will travels in the connect packet, so it has to be set before connecting. The broker
    // publishes it, retained, if the connection ends without a proper disconnect.
    const std::string will = o.broker.prefix + "/bench/status";
    int rc = lib.willSet(p->m_mosq, will.c_str(), static_cast<int>(std::strlen(kOffline)), kOffline,
                         1, true);
    // From here each step runs only if the ones before succeeded, so rc keeps the first failure
    // for the check below.
    if (rc == MOSQ_ERR_SUCCESS && o.credentials) {
        rc = lib.usernamePwSet(p->m_mosq, o.credentials->user.c_str(),
                               o.credentials->password.c_str());
    }
    if (rc == MOSQ_ERR_SUCCESS && o.broker.tls) {
        // Without a CA file the system's certificate directory is used instead; the library needs
        // one of the two.
        rc = lib.tlsSet(p->m_mosq, o.caFile.empty() ? nullptr : o.caFile.c_str(),
                        o.caFile.empty() ? "/etc/ssl/certs" : nullptr,
                        o.certFile.empty() ? nullptr : o.certFile.c_str(),
                        o.keyFile.empty() ? nullptr : o.keyFile.c_str(), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            error = std::string("--mqtt: the TLS files were refused: ") + lib.strerror(rc);
            return nullptr;
        }
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        error = std::string("--mqtt: ") + lib.strerror(rc);
        return nullptr;
    }
    // The same topic as the will, so each connection replaces a retained "offline". No lock is
    // needed yet, as the thread has not started.
    p->m_statuses[will] = "online";
    // A broker that cannot be reached now is retried by the thread with the backoff.
    rc = lib.connectAsync(p->m_mosq, o.broker.host.c_str(), o.broker.port, kKeepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        // MOSQ_ERR_ERRNO says only that the reason is in errno.
        const std::string why = rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : lib.strerror(rc);
        std::lock_guard lock(p->m_mutex);
        p->setConnectionLocked(false, "broker unreachable: " + why);
    }
    rc = lib.loopStart(p->m_mosq);
    if (rc != MOSQ_ERR_SUCCESS) {
        error = std::string("cannot start the MQTT client's thread: ") + lib.strerror(rc);
        return nullptr;
    }
    // Set only once the thread runs: stop() takes it as the sign that there is something to
    // disconnect and join.
    p->m_started = true;
    if (p->m_log) {
        p->m_log("publishing to " + std::string(o.broker.tls ? "mqtts://" : "mqtt://") +
                 o.broker.host + ":" + std::to_string(o.broker.port) + " under " + o.broker.prefix +
                 "/");
    }
    return p;
}

BrokerPublisher::~BrokerPublisher() {
    stop();
    if (m_mosq != nullptr) {
        m_lib->destroy(m_mosq);
    }
}

// Waits up to drainFor for the queue to empty and for the acknowledgements, but gives up at once
// when the connection is gone. The lock is released during each sleep so that the callbacks can
// take it and move things on. A second call does nothing.
void BrokerPublisher::stop(std::chrono::milliseconds drainFor) {
    if (!m_started) {
        return;
    }
    const auto until = std::chrono::steady_clock::now() + drainFor;
    while (std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_connected || (m_queue.empty() && m_inFlight.empty())) {
                break;
            }
            pumpLocked(true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool connected = false;
    {
        std::lock_guard lock(m_mutex);
        connected = m_connected;
        // A proper disconnect makes the broker discard the will, so "offline" has to be published
        // here, for the instruments as well as the bench.
        for (auto& [topic, text] : m_statuses) {
            text = kOffline;
        }
        if (connected) {
            publishStatusesLocked();
        }
        if (m_dropped > 0 && m_log) {
            m_log(std::to_string(m_dropped) + " readings dropped in all");
        }
        // Handed-over readings count too until they are acknowledged.
        const std::size_t unsent = m_queue.size() + m_inFlight.size();
        if (unsent > 0 && m_log) {
            m_log(std::to_string(unsent) + " readings not acknowledged by the broker at exit");
        }
    }
    if (connected) {
        // The statuses go out before the disconnect: give the thread a moment to send them.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Called without the mutex: onDisconnect() takes it on the library's thread, and holding it
    // while loopStop() joins that thread would deadlock.
    m_lib->disconnect(m_mosq);
    // The thread is woken and joined, never cancelled: a cancelled thread can leave one of
    // libmosquitto's mutexes locked for mosquitto_destroy(). It notices the disconnect within
    // its loop's wait, also while it connects to a peer that never answers.
    m_lib->loopStop(m_mosq, false);
    m_started = false;
}

void BrokerPublisher::reading(const Reading& reading) {
    const InstrumentKind kind = reading.source == ReadingSource::Logger ? InstrumentKind::Logger
                                                                        : InstrumentKind::FreqMeter;
    std::lock_guard lock(m_mutex);
    // The zone's offset can only change on the hour: worked out once an hour, not per reading.
    const LocalDate& d = reading.at.date;
    // Each field below the year has two decimal digits, so different hours cannot share a key: 14
    // o'clock on day 5 of month 3 ends in 030514.
    const long hourKey = ((d.year * 100L + d.month) * 100L + d.day) * 100L + reading.at.time.hour;
    if (hourKey != m_offsetHour) {
        m_offsetHour = hourKey;
        m_offsetMinutes = LocalUtcOffsetMinutes(reading.at);
    }
    const int offset = m_offsetMinutes;
    const std::string& serial = m_serials[static_cast<int>(kind)];
    // The number is taken before the queue bounds are applied, so a reading dropped later leaves a
    // gap in the sequence.
    Message m{ReadingTopic(m_options.broker.prefix, serialLevelLocked(kind), reading.source),
              ReadingPayload(reading, serial, ++m_sequence, offset)};
    // Counted before the move, which may leave m empty.
    m_queueBytes += m.topic.size() + m.payload.size();
    m_queue.push_back(std::move(m));
    std::uint64_t droppedNow = 0;
    // Drops from the front, the oldest first. The byte bound spares the last message: with a bound
    // of 1000, messages of 400 and 900 bytes lose the first, but a single one of 1200 stays.
    while (m_queue.size() > m_options.queueCount ||
           (m_queueBytes > m_options.queueBytes && m_queue.size() > 1)) {
        m_queueBytes -= m_queue.front().topic.size() + m_queue.front().payload.size();
        m_queue.pop_front();
        ++m_dropped;
        ++droppedNow;
    }
    // One log line per spell of dropping; pumpLocked() ends the spell when the queue runs empty.
    if (droppedNow > 0 && !m_dropping) {
        m_dropping = true;
        if (m_log) {
            m_log("queue full (" + std::to_string(m_options.queueCount) + " readings, " +
                  std::to_string(m_options.queueBytes) + " bytes): dropping the oldest (" +
                  m_connection + ")");
        }
    }
    // Hands over one message at most, and only if one is due, so a long backlog does not hold up
    // the caller.
    pumpLocked(false, 1);
}

void BrokerPublisher::instrumentPresence(InstrumentKind kind, const std::string& serial,
                                         InstrumentPresence presence) {
    std::lock_guard lock(m_mutex);
    // Stored first, because serialLevelLocked() builds the topic from it.
    m_serials[static_cast<int>(kind)] = serial;
    const std::string topic = m_options.broker.prefix + "/" + serialLevelLocked(kind) + "/status";
    std::string& text = m_statuses[topic];
    // A topic seen for the first time has an empty text, which matches no presence, so its first
    // status is always sent.
    if (text == PresenceWords(presence)) {
        return;
    }
    text = PresenceWords(presence);
    // The readings before the change go first.
    pumpLocked(true);
    // While disconnected the text just stays in the map, and onConnect() publishes it.
    if (m_connected) {
        m_lib->publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(text.size()), text.data(),
                       1, true);
    }
}

// Without a serial number the host and the kind stand in: with m_host "lab" a logger gets
// "lab-logger".
std::string BrokerPublisher::serialLevelLocked(InstrumentKind kind) const {
    const std::string& serial = m_serials[static_cast<int>(kind)];
    if (!serial.empty()) {
        return TopicLevel(serial);
    }
    return m_host + "-" + std::string(KindLevel(kind));
}

// Hands over up to most messages, as far as the kInFlight limit leaves room. Unless now is set it
// waits until kHandOverEvery has passed since the last turn, or until the queue is half full by
// count or bytes: with a bound of 100 readings, from 50 on.
void BrokerPublisher::pumpLocked(bool now, std::size_t most) {
    if (!m_connected || m_queue.empty()) {
        return;
    }
    const auto time = std::chrono::steady_clock::now();
    // A queue half full goes at once, so that a small bound does not drop while connected.
    const bool filling =
        m_queue.size() * 2 >= m_options.queueCount || m_queueBytes * 2 >= m_options.queueBytes;
    if (!now && !filling && time - m_handedOver < kHandOverEvery) {
        return;
    }
    m_handedOver = time;
    for (std::size_t n = 0;
         n < most && m_connected && !m_queue.empty() && m_inFlight.size() < kInFlight; ++n) {
        Message& m = m_queue.front();
        int mid = 0;
        const int rc =
            m_lib->publish(m_mosq, &mid, m.topic.c_str(), static_cast<int>(m.payload.size()),
                           m.payload.data(), 1, false);
        if (rc != MOSQ_ERR_SUCCESS) {
            // Not connected after all: the reading stays first in the queue.
            break;
        }
        // The acknowledgement may arrive on the library's thread at once, but onPublish() waits
        // for the mutex, so it finds the number already entered.
        m_inFlight.insert(mid);
        m_queueBytes -= m.topic.size() + m.payload.size();
        m_queue.pop_front();
    }
    if (m_queue.empty()) {
        m_dropping = false;
    }
}

// No message number is asked for, so statuses never enter m_inFlight and are not counted as
// published.
void BrokerPublisher::publishStatusesLocked() {
    for (const auto& [topic, text] : m_statuses) {
        m_lib->publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(text.size()), text.data(),
                       1, true);
    }
}

// Logs only when the words change, so a state reported again stays quiet. The log function runs
// with the mutex held and must not call back into the publisher.
void BrokerPublisher::setConnectionLocked(bool connected, const std::string& words) {
    m_connected = connected;
    if (words != m_connection) {
        m_connection = words;
        if (m_log) {
            m_log(words);
        }
    }
}

void BrokerPublisher::onConnect(mosquitto* /*m*/, void* self, int rc) {
    auto* p = static_cast<BrokerPublisher*>(self);
    std::lock_guard lock(p->m_mutex);
    if (rc != 0) {
        p->setConnectionLocked(false, ConnackWords(*p->m_lib, rc));
        return;
    }
    p->setConnectionLocked(true, "connected");
    // Statuses go first, so a subscriber sees the bench online before the waiting readings.
    p->publishStatusesLocked();
    p->pumpLocked(true);
}

void BrokerPublisher::onDisconnect(mosquitto* /*m*/, void* self, int rc) {
    auto* p = static_cast<BrokerPublisher*>(self);
    std::lock_guard lock(p->m_mutex);
    // Zero means the disconnect was asked for, as stop() does.
    if (rc == 0) {
        p->setConnectionLocked(false, "disconnected");
        return;
    }
    // The handed-over readings stay with libmosquitto, which sends them again on reconnect.
    const bool wasConnected = p->m_connected;
    // If the connection was refused, m_connection already holds the reason and is kept, as in
    // "refused by the broker: not authorised, retrying".
    std::string words = wasConnected ? "connection lost" : p->m_connection;
    if (!wasConnected && (words == "connected" || words == "connecting")) {
        words = "broker unreachable";
    }
    if (rc == MOSQ_ERR_KEEPALIVE) {
        words = "broker does not answer";
    }
    p->setConnectionLocked(false, words + ", retrying");
}

void BrokerPublisher::onPublish(mosquitto* /*m*/, void* self, int mid) {
    auto* p = static_cast<BrokerPublisher*>(self);
    std::lock_guard lock(p->m_mutex);
    // Readings are sent with QoS 1, so this call means the broker has acknowledged one. The number
    // of a status is not in the set and erases nothing.
    if (p->m_inFlight.erase(mid) > 0) {
        ++p->m_published;
    }
    p->pumpLocked(true);
}

PublisherState BrokerPublisher::state() const {
    std::lock_guard lock(m_mutex);
    // Taken under one lock so the figures belong together; the last one covers both waiting and
    // unacknowledged readings.
    return {m_connected, m_connection, m_published, m_dropped, m_queue.size() + m_inFlight.size()};
}

std::string BrokerPublisher::stateText() const {
    // state() does the locking, so this must not be called with the mutex held. "sent" counts
    // acknowledged readings, as in "MQTT connected, 120 sent, 3 waiting, 0 dropped".
    const PublisherState s = state();
    std::string text = "MQTT " + s.connection + ", " + std::to_string(s.published) + " sent";
    if (s.queued > 0) {
        text += ", " + std::to_string(s.queued) + " waiting";
    }
    text += ", " + std::to_string(s.dropped) + " dropped";
    return text;
}

}  // namespace vantrel::mqtt
