/*
 * Writes the recording's progress to one stream in one of two ways, chosen by m_terminal. Each
 * update() asks the run for every instrument's session and state: a terminal gets the whole line
 * again, anything else only what differs from m_told and m_toldDropped, which hold what was last
 * written. finish() makes a last update() and then adds the summary, so it is to be called once,
 * at the end.
 */
#include "app/cli/record_status.h"

#include "app/cli/polling.h"
#include "freqmeter/meter_values.h"
#include "program/program.h"

namespace vantrel::cli {

RecordStatus::RecordStatus(RecordRun& run, Program& program, std::FILE* out, bool terminal,
                           const mqtt::BrokerPublisher* broker)
    : m_run(run), m_program(program), m_out(out), m_terminal(terminal), m_broker(broker) {}

// Part seconds are cut off, not rounded: 3725999 ms is 3725 s and gives "01:02:05".
std::string RecordStatus::Elapsed(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

std::string RecordStatus::lastReading(InstrumentKind kind) const {
    if (kind == InstrumentKind::Logger) {
        const LoggerState& s = m_program.logger().state();
        return s.Logger_ReadoutText_CH1 + " " + s.Logger_ReadoutText_CH2;
    }
    const FreqMeterState& s = m_program.freqMeter().state();
    return std::to_string(
               MeasuredHertz(CalibratedProduct(s.FreqMeter_RawCount, s.FreqMeter_Coefficient))) +
           " Hz";
}

void RecordStatus::update(std::int64_t elapsedMs) {
    const std::string elapsed = Elapsed(elapsedMs);
    if (m_terminal) {
        // The carriage return goes back to the start of the line, and no newline is written, so
        // the next update overwrites this one.
        std::string line = "\r" + elapsed;
        const char* separator = " ";
        for (const InstrumentKind kind : m_run.kinds()) {
            const RecordSession& s = m_run.session(kind);
            line += separator;
            line += std::string(CliName(kind)) + " " + std::to_string(s.linesWritten()) +
                    " lines " + lastReading(kind) + " " + RecordStateText(m_run.state(kind));
            separator = " | ";
        }
        if (m_broker != nullptr) {
            line += " | " + m_broker->stateText();
        }
        line += "\x1b[K";  // the rest of an older, longer line goes
        std::fputs(line.c_str(), m_out);
        std::fflush(m_out);
        return;
    }
    for (const InstrumentKind kind : m_run.kinds()) {
        const RecordState state = m_run.state(kind);
        // The kind's numeric value is the index, so it must stay below kInstrumentKinds. The
        // reference lets the assignment below update the array.
        std::optional<RecordState>& told = m_told[static_cast<std::size_t>(kind)];
        // An empty optional equals no state, so the first update writes a line for each instrument
        // whatever its state.
        if (told == state) {
            continue;
        }
        const RecordSession& s = m_run.session(kind);
        const std::string name = elapsed + " " + std::string(CliName(kind)) + ": ";
        std::string line;
        if (!told) {
            line = name + "file " + s.path() + "\n";
        }
        line += name + RecordStateText(state) + " (" + std::to_string(s.linesWritten()) + " lines)";
        told = state;
        line += '\n';
        std::fputs(line.c_str(), m_out);
        std::fflush(m_out);
    }
    if (m_broker != nullptr) {
        // A line when readings start being dropped, not one per reading dropped.
        const std::uint64_t dropped = m_broker->state().dropped;
        // If the count goes 0, 120, 300 over three updates, only the step to 120 writes a line.
        // The next one would need the count to be back at 0 first.
        if (dropped > 0 && m_toldDropped == 0) {
            std::fprintf(m_out, "%s mqtt: %llu dropped (%s)\n", elapsed.c_str(),
                         static_cast<unsigned long long>(dropped), m_broker->stateText().c_str());
            std::fflush(m_out);
        }
        m_toldDropped = dropped;
    }
}

void RecordStatus::finish(std::int64_t elapsedMs) {
    // A state reached since the last tick, such as "stopped", is still told before the summary.
    update(elapsedMs);
    if (m_terminal) {
        std::fputc('\n', m_out);
    }
    for (const InstrumentKind kind : m_run.kinds()) {
        const RecordSession& s = m_run.session(kind);
        std::fprintf(m_out, "%s: %llu lines in %s\n", std::string(CliName(kind)).c_str(),
                     static_cast<unsigned long long>(s.linesWritten()), s.path().c_str());
    }
    if (m_broker != nullptr) {
        std::fprintf(m_out, "publisher: %s\n", m_broker->stateText().c_str());
    }
    std::fflush(m_out);
}

}  // namespace vantrel::cli
