/*
 * Checks a polling period typed on the command line and puts it in an instrument's period box, and
 * words an instrument's name and state for printing. The limits come from the window's layout, so
 * both share one range. SetPollingPeriod does not check its number, so PollingPeriod has to run
 * first.
 */
#include "app/cli/polling.h"

#include "app/cli/headless_controls.h"
#include "controls/window_layout.h"
#include "program/program.h"

namespace vantrel::cli {

namespace {

// Every kind but the logger gets the meter's box, the generator too.
const char* PeriodBox(InstrumentKind kind) {
    return kind == InstrumentKind::Logger ? "Logger_Period_JvSpinEdit" : "Freq_Period_JvSpinEdit";
}

}  // namespace

std::string_view CliName(InstrumentKind kind) {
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

int PollingPeriod(InstrumentKind kind, const std::string& text) {
    const ControlLayout& box = LayoutOf(PeriodBox(kind));
    long long ms = 0;
    try {
        ms = PositiveNumber("--period", text);
    } catch (const UsageError&) {
        // Text that is no positive number becomes 0, so it ends in the same range message below.
        // This needs a box minimum above 0.
        ms = 0;
    }
    if (ms < box.spinMin || ms > box.spinMax) {
        throw UsageError("--period " + text + ": the " + std::string(CliName(kind)) +
                         "'s polling period is a whole number of milliseconds from " +
                         std::to_string(box.spinMin) + " to " + std::to_string(box.spinMax));
    }
    return static_cast<int>(ms);
}

void SetPollingPeriod(HeadlessControls& controls, InstrumentKind kind, int ms) {
    FakeSpinBox& box = kind == InstrumentKind::Logger ? controls.memory().Logger_Period_JvSpinEdit
                                                      : controls.memory().Freq_Period_JvSpinEdit;
    box.setValue(ms);
}

InstrumentState StateOf(Program& program, InstrumentKind kind) {
    // Attachment is tested first, so an absent instrument is not reported as one that fails to
    // answer.
    if (!program.link().IsAttached(kind)) {
        return InstrumentState::Absent;
    }
    return program.link().answering(kind) ? InstrumentState::Answering
                                          : InstrumentState::NotAnswering;
}

std::string_view StateText(InstrumentState state) {
    switch (state) {
        case InstrumentState::Absent:
            return "instrument absent";
        case InstrumentState::NotAnswering:
            return "not answering";
        case InstrumentState::Answering:
            return "answering";
    }
    return "";
}

}  // namespace vantrel::cli
