// One client's conversation: it runs the client's lines against the command tree in order, keeps
// the client's error queue and status registers, and answers the common commands (*IDN?, *RST,
// *CLS, *ESE, *ESR?, *OPC, *SRE, *STB?, *WAI, *TST?) and the SYSTem ones itself.
//
// A line's query replies make one answer line, joined with ';'. A measurement query waits for a
// new reading (Call::waitFor): the line stops there, waiting() is true, and resume() goes on once
// a reading came or the deadline has passed; the caller feeds no new line meanwhile, so replies
// always come in the order of the queries.
//
// Status: the standard event status register (ESR) collects bit 0 at *OPC and the error bits of
// the errors queued (see EventBitOf); *ESR? reads and clears it. The status byte (*STB?) has bit 2
// while the error queue is not empty, bit 5 while ESR & ESE is not 0, bit 6 while the status byte
// & SRE is not 0.
//
// Everything runs on the program's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scpi/scpi_errors.h"
#include "scpi/scpi_message.h"
#include "scpi/scpi_tree.h"

namespace vantrel::scpi {

// What a session acts on besides the tree: the identity, the reset, and the count of readings
// that the waits of measurement queries watch.
class ScpiDevice {
  public:
    virtual ~ScpiDevice() = default;
    virtual const CommandTree& tree() const = 0;
    // The *IDN? answer: maker, model, serials, version (four fields, no commas inside).
    virtual std::string identity() const = 0;
    // *RST: the settings the tree can set back to their start values.
    virtual void reset() = 0;
    // Readings of the kind shown so far (each reading the window shows counts one).
    virtual std::uint64_t readings(InstrumentKind kind) const = 0;
    // How long a measurement query of the kind waits for a new reading.
    virtual std::chrono::milliseconds readingWait(InstrumentKind kind) const = 0;
};

inline constexpr std::string_view kScpiVersion = "1999.0";

class Session {
  public:
    using Clock = std::chrono::steady_clock;

    explicit Session(ScpiDevice& device);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs one line (without its line end). Must not be called while waiting().
    void run(std::string_view line);
    bool waiting() const { return m_pending.has_value(); }
    // While waiting: when the wait ends at the latest.
    std::optional<Clock::time_point> deadline() const;
    // Goes on with a waiting line when a reading came or the deadline passed; else nothing.
    void resume();
    // The answer of the lines finished since the last call: each answer line ends in LF.
    std::string takeOutput();
    // An error the connection found outside any command (a line too long).
    void queueError(int code, std::string_view detail = {});

    std::size_t errorCount() const { return m_errors.count(); }

  private:
    struct Pending {
        std::vector<Command> commands;
        std::size_t next = 0;
        std::vector<std::string> replies;
        std::vector<Mnemonic> prefix;  // the path a relative header continues
        // The waiting command's header as found, and its wait.
        std::vector<long> suffixes;
        const CallHandler* handler = nullptr;
        InstrumentKind kind = InstrumentKind::Logger;
        std::uint64_t readingsBefore = 0;
        Clock::time_point deadline;
        bool waiting = false;
    };

    // Runs the pending line's commands from `next` until its end or a wait.
    void proceed();
    // Runs one command; false when it waits.
    bool execute(Pending& p, const Command& c);
    // Hands a finished call's reply and errors on; false when it waits.
    bool finishCall(Pending& p, Call& call, const CallHandler* handler,
                    const std::vector<long>& suffixes);
    // The common and SYSTem commands, answered by the session itself.
    void addBuiltIns();
    // A register's new value, 0..255, from the call's one parameter.
    std::optional<std::uint8_t> registerValue(Call& call);
    std::uint8_t statusByte() const;

    ScpiDevice& m_device;
    CommandTree m_builtIns;
    ErrorQueue m_errors;
    std::uint8_t m_esr = 0;
    std::uint8_t m_ese = 0;
    std::uint8_t m_sre = 0;
    std::optional<Pending> m_pending;
    std::string m_output;
};

}  // namespace vantrel::scpi
