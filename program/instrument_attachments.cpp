/*
 * Keeps each instrument kind's indicator and polling timer in step with its being attached or
 * removed; the indicator is required, while the timer and the coefficient reader may be absent.
 */
#include "program/instrument_attachments.h"

namespace vantrel {

InstrumentAttachments::InstrumentAttachments(const Link& link,
                                             std::array<KindAttachment, kInstrumentKinds> kinds)
    : m_link(link), m_kinds(std::move(kinds)) {}

KindAttachment& InstrumentAttachments::of(InstrumentKind kind) {
    // The index is unchecked: kinds must number from 0 to below kInstrumentKinds.
    return m_kinds[static_cast<std::size_t>(kind)];
}

void InstrumentAttachments::attached(InstrumentKind kind) {
    KindAttachment& k = of(kind);
    k.indicator->setFontColor(colors::Green);
    if (k.readCoefficients) {
        k.readCoefficients();
    }
    // The link is asked after the coefficients are read, so polling starts only if it reports the
    // instrument attached at that point.
    if (k.pollTimer && m_link.IsAttached(kind)) {
        k.pollTimer->setEnabled(true);
    }
}

void InstrumentAttachments::removed(InstrumentKind kind) {
    KindAttachment& k = of(kind);
    k.indicator->setFontColor(colors::Red);
    if (k.pollTimer) {
        k.pollTimer->setEnabled(false);
    }
}

}  // namespace vantrel
