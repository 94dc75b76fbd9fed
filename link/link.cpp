/*
 * Moves 8-byte command frames between callers and the attached device of each instrument kind.
 * WriteFrame and ReadFrame go through the kind's Channel, whose report buffer puts the report ID
 * ahead of the frame. Both turn a device's exception during the transfer into a false result and a
 * log line, then hand its answering state to noteAnswering. pollMeasurement builds on them: it
 * reads first, and sends a new request when the answer is not a valid measurement.
 */
#include "link/link.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace vantrel {

namespace {

// Rethrows the captured exception to learn its type and text. The pointer must not be null; both
// callers are inside a catch block, where current_exception holds the exception being handled.
std::string whatOf(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "an exception of no standard type";
    }
}

}  // namespace

const char* KindName(InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Logger:
            return "logger";
        case InstrumentKind::Generator:
            return "generator";
        case InstrumentKind::FreqMeter:
            return "frequency meter";
    }
    return "instrument";
}

void Link::tell(InstrumentKind kind, const std::string& what) const {
    if (m_log) {
        m_log(std::string(KindName(kind)) + ": " + what);
    }
}

Link::Channel& Link::channel(InstrumentKind kind) {
    // The enumerator's value is the index, so it must lie below kInstrumentKinds.
    return m_channels[static_cast<std::size_t>(kind)];
}
const Link::Channel& Link::channel(InstrumentKind kind) const {
    return m_channels[static_cast<std::size_t>(kind)];
}

bool Link::IsAttached(InstrumentKind kind) const {
    return channel(kind).device != nullptr;
}

std::uint8_t Link::NextSequence(InstrumentKind kind) {
    Channel& ch = channel(kind);
    // The addition is done in int, so 255 + 1 gives 256 and the cast brings it back to 0.
    ch.sequence = static_cast<std::uint8_t>(ch.sequence + 1);
    return ch.sequence;
}

std::uint8_t Link::sequence(InstrumentKind kind) const {
    return channel(kind).sequence;
}

bool Link::WriteFrame(InstrumentKind kind, const CommandFrame& frame) {
    Channel& ch = channel(kind);
    if (!ch.device) {
        return false;
    }
    ch.report[0] = 0;
    std::copy(frame.begin(), frame.end(), ch.report.begin() + 1);
    bool ok = false;
    try {
        ok = ch.device->sendFeatureReport(ch.report);
        if (!ok) {
            tell(kind, "send feature report failed (command " + std::to_string(frame[0]) + ")");
        }
    } catch (...) {
        ok = false;
        tell(kind, "send feature report threw: " + whatOf(std::current_exception()));
    }
    // Reached after success, failure and throw alike, since a device that stopped answering may
    // report it as a plain false.
    noteAnswering(kind, ch.device->answering());
    return ok;
}

bool Link::ReadFrame(InstrumentKind kind, CommandFrame& answer) {
    Channel& ch = channel(kind);
    if (!ch.device) {
        return false;
    }
    // Clears the frame last sent or read and sets the report ID to 0, as getFeatureReport expects
    // of its caller.
    ch.report.fill(0);
    bool ok = false;
    try {
        ok = ch.device->getFeatureReport(ch.report);
        if (!ok) {
            tell(kind, "get feature report failed");
        }
    } catch (...) {
        ok = false;
        tell(kind, "get feature report threw: " + whatOf(std::current_exception()));
    }
    noteAnswering(kind, ch.device->answering());
    if (!ok) {
        // Whatever a failed transfer left in the buffer is not an answer.
        ch.report.fill(0);
    }
    std::copy(ch.report.begin() + 1, ch.report.end(), answer.begin());
    return ok;
}

void Link::RequestMeasurement(InstrumentKind kind, CommandFrame& measureFrame) {
    if (!IsAttached(kind)) {
        return;
    }
    measureFrame[0] = command::Measure;
    measureFrame[1] = NextSequence(kind);
    SetFrameChecksum(measureFrame);
    WriteFrame(kind, measureFrame);
}

PollResult Link::pollMeasurement(InstrumentKind kind, CommandFrame& measureFrame) {
    if (!IsAttached(kind)) {
        return PollResult::Absent;
    }
    if (!ReadFrame(kind, measureFrame)) {
        return PollResult::ReadFailed;
    }
    // A failed read has returned above, so a request is sent only after the device gave some
    // answer.
    if (!CheckAnswer(measureFrame) || measureFrame[0] != command::Measure) {
        RequestMeasurement(kind, measureFrame);
        return PollResult::Requested;
    }
    return PollResult::Measurement;
}

const std::shared_ptr<HidDevice>& Link::device(InstrumentKind kind) const {
    return channel(kind).device;
}

void Link::attach(InstrumentKind kind, std::shared_ptr<HidDevice> device) {
    channel(kind).device = std::move(device);
    noteAnswering(kind, true);
}

void Link::noteAnswering(InstrumentKind kind, bool answering) {
    Channel& ch = channel(kind);
    // Only a change is told: three timeouts in a row call the handler once, with false.
    if (ch.answering == answering) {
        return;
    }
    ch.answering = answering;
    if (m_onAnswering) {
        m_onAnswering(kind, answering);
    }
}

std::shared_ptr<HidDevice> Link::detach(InstrumentKind kind) {
    return std::exchange(channel(kind).device, nullptr);
}

}  // namespace vantrel
