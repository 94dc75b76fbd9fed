// What vantrel-cli record tells on stderr while it records. On a terminal, one status line that
// is redrawn in place:
//   00:01:23 logger 8312 lines V1 = 3,766 В V2 = 1,002 В recording | meter 8312 lines 1000 Hz
//   recording
// Elsewhere (a file, a pipe, the journal) a line per change of an instrument's state only, after
// one naming the file:
//   00:00:00 logger: file /home/user/records/v25122026204001.csv
//   00:00:00 logger: recording (0 lines)
//   00:00:07 logger: instrument absent (812 lines)
// When publishing, the terminal's line ends with the publisher's state
// ("| MQTT connected, 8300 sent, 0 dropped"); elsewhere the publisher's log tells its changes
// and a line is added when readings start being dropped:
//   00:00:31 mqtt: 120 dropped (MQTT connection lost, retrying, 100 waiting, 120 dropped)
// The last word ends with "publisher: <state>".
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "app/cli/record_run.h"
#include "mqtt/broker_publisher.h"

namespace vantrel::cli {

class RecordStatus {
  public:
    // `broker`: the publisher whose state the line shows too (null: none).
    RecordStatus(RecordRun& run, Program& program, std::FILE* out, bool terminal,
                 const mqtt::BrokerPublisher* broker = nullptr);

    // Tells what changed (or redraws the line) `elapsedMs` after the start.
    void update(std::int64_t elapsedMs);
    // The last word: the line ends on a terminal; each file with its lines.
    void finish(std::int64_t elapsedMs);

    // "01:02:03" (hours beyond 99 take more digits).
    static std::string Elapsed(std::int64_t ms);

  private:
    std::string lastReading(InstrumentKind kind) const;

    RecordRun& m_run;
    Program& m_program;
    std::FILE* m_out;
    bool m_terminal;
    const mqtt::BrokerPublisher* m_broker;
    std::array<std::optional<RecordState>, kInstrumentKinds> m_told{};
    std::uint64_t m_toldDropped = 0;
};

}  // namespace vantrel::cli
