/*
 * Greys or restores one kind's readouts and rewrites its indicator's hint. Both absent() and
 * answering(false) set the grey look, and fresh() alone lifts it.
 */
#include "program/stale_readouts.h"
#include "texts/ui_text.h"

namespace vantrel {

namespace {
std::size_t index(InstrumentKind kind) {
    return static_cast<std::size_t>(kind);
}
}  // namespace

StaleReadouts::StaleReadouts(std::array<Panel, kInstrumentKinds> panels)
    : m_panels(std::move(panels)) {
    // Every indicator is dereferenced here, so no panel may come without one, not even the
    // generator's.
    for (std::size_t i = 0; i < kInstrumentKinds; ++i) {
        m_plainHints[i] = m_panels[i].indicator->hint();
    }
}

void StaleReadouts::setStale(InstrumentKind kind, bool stale) {
    Panel& p = m_panels[index(kind)];
    for (Label* l : p.labels) {
        l->setStale(stale);
    }
    for (Edit* e : p.edits) {
        e->setStale(stale);
    }
}

void StaleReadouts::absent(InstrumentKind kind) {
    setStale(kind, true);
    // Red says it is gone; that it does not answer is no news any more.
    m_panels[index(kind)].indicator->setHint(m_plainHints[index(kind)]);
}

void StaleReadouts::answering(InstrumentKind kind, bool answering) {
    // The hint is rebuilt from the plain one at each report, so repeated reports do not pile up
    // lines.
    const std::string& plain = m_plainHints[index(kind)];
    m_panels[index(kind)].indicator->setHint(
        answering ? plain : plain + "\n" + ShownText("Indicators", kNotAnsweringHint).str());
    if (!answering) {
        setStale(kind, true);
    }
}

void StaleReadouts::fresh(InstrumentKind kind) {
    setStale(kind, false);
}

}  // namespace vantrel
