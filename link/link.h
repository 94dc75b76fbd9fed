// The link to the three instruments: one attachment slot, one 9-byte report buffer and one
// unsigned 8-bit sequence counter per InstrumentKind, and the frame transfers through them.
//
// Calling order of a command builder: test IsAttached, take NextSequence, fill the frame buffer
// (assigning only the bytes the command names; the rest go out as the buffer holds them), call
// SetFrameChecksum, then WriteFrame; read an answer with ReadFrame right after a good write.
// Failures are results: a transfer that fails or throws is false, never retried, never shown.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "link/command_frame.h"
#include "link/diagnostic_log.h"
#include "link/hid_device.h"

namespace vantrel {

// What the start of a polling tick found (Link::PollMeasurement).
enum class PollResult {
    Absent,       // no instrument of the kind: nothing was done
    ReadFailed,   // the answer could not be read
    Requested,    // not a measurement answer: a measurement request was sent instead
    Measurement,  // a measurement answer with a good checksum is in the buffer
};

class Link {
  public:
    // True while the kind's slot holds a device.
    bool IsAttached(InstrumentKind kind) const;

    // Increments the kind's counter (255 wraps to 0) and returns the new value: the first frame
    // after start carries 1, the 256th carries 0.
    std::uint8_t NextSequence(InstrumentKind kind);

    // Sends report 0 followed by the 8 frame bytes. False when the slot is empty (nothing is
    // sent), when the transfer fails or when the device throws.
    bool WriteFrame(InstrumentKind kind, const CommandFrame& frame);

    // Fetches the kind's current answer into `answer`. With an empty slot: false, `answer`
    // untouched. Otherwise `answer` receives report bytes 1..8 whatever happened: the frame on
    // success, 8 zero bytes when the transfer failed or threw (then the result is false).
    bool ReadFrame(InstrumentKind kind, CommandFrame& answer);

    // The command-1 request built in the instrument's measuring buffer right after a read into
    // it: byte 0 = 1, byte 1 = NextSequence, bytes 2..6 as the answer left them, checksum, write.
    // Does nothing when the instrument is absent; the write's result is not examined.
    void RequestMeasurement(InstrumentKind kind, CommandFrame& measureFrame);

    // The start of both polling ticks: reads the kind's answer into its measuring buffer (with
    // the instrument absent, nothing); an answer that fails its checksum or answers another
    // command (usually the answer to one the program sent meanwhile) is met with
    // RequestMeasurement.
    PollResult pollMeasurement(InstrumentKind kind, CommandFrame& measureFrame);

    // The slot. attach() replaces whatever the slot held; detach() empties it and hands back
    // the device it held (or null).
    const std::shared_ptr<HidDevice>& device(InstrumentKind kind) const;
    void attach(InstrumentKind kind, std::shared_ptr<HidDevice> device);
    std::shared_ptr<HidDevice> detach(InstrumentKind kind);

    // The counter's current value (the number of the last frame taken).
    std::uint8_t sequence(InstrumentKind kind) const;

    // Where failed and thrown transfers are told (nothing by default).
    void setLog(DiagnosticLog log) { m_log = std::move(log); }

    // Told when a kind's device stops answering (a transfer ran out of its bounded wait, see
    // HidDevice::answering) or answers again, on the thread of the transfer; an attachment starts
    // out answering, and is told so when the slot's last device did not answer.
    using AnsweringHandler = std::function<void(InstrumentKind kind, bool answering)>;
    void setAnsweringHandler(AnsweringHandler handler) { m_onAnswering = std::move(handler); }
    // Whether the kind's device answered its last transfer (true for an empty slot).
    bool answering(InstrumentKind kind) const { return channel(kind).answering; }

  private:
    struct Channel {
        std::shared_ptr<HidDevice> device;
        HidFeatureReport report{};
        std::uint8_t sequence = 0;
        bool answering = true;
    };
    Channel& channel(InstrumentKind kind);
    const Channel& channel(InstrumentKind kind) const;
    void noteAnswering(InstrumentKind kind, bool answering);

    void tell(InstrumentKind kind, const std::string& what) const;

    std::array<Channel, kInstrumentKinds> m_channels{};
    DiagnosticLog m_log;
    AnsweringHandler m_onAnswering;
};

}  // namespace vantrel
