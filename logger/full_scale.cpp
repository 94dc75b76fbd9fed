/*
 * Turns the raw sample bytes of one answer into a flag per input, and shows such a flag as a frame
 * and an added hint line on a readout label. FullScaleOf keeps no state, while a FullScaleWarning
 * remembers what it last put on its label and compares the next flag with that.
 */
#include "logger/full_scale.h"
#include "texts/ui_text.h"

namespace vantrel {

namespace {

bool topByte(std::uint8_t b) {
    return b >= kLogger8BitTopCode;
}

bool topWord(std::uint8_t low, std::uint8_t high) {
    int word = low | (high << 8);
    // The word is a signed 16-bit number, low byte first: FF 03 gives 1023, at the top, while FF
    // FF gives 65535 - 65536 = -1, not at the top.
    if (word >= 0x8000) {
        word -= 0x10000;
    }
    return word >= kLogger10BitTopCode;
}

}  // namespace

FullScaleInputs FullScaleOf(LoggerMode mode, const CommandFrame& a) {
    switch (mode) {
        case LoggerMode::EightBit:
            return {topByte(a[3]), topByte(a[5])};
        case LoggerMode::EightBitPeak:
            return {topByte(a[3]) || topByte(a[4]), topByte(a[5]) || topByte(a[6])};
        case LoggerMode::TenBit:
            return {topWord(a[3], a[4]), topWord(a[5], a[6])};
        case LoggerMode::TenBitPeakInput1:
            return {topWord(a[3], a[4]) || topWord(a[5], a[6]), false};
        case LoggerMode::TenBitPeakInput2:
            return {false, topWord(a[3], a[4]) || topWord(a[5], a[6])};
    }
    // A mode value without a case above reports neither input.
    return {};
}

FullScaleWarning::FullScaleWarning(Label& label, Color inputColor, std::string hint)
    : m_label(label), m_color(inputColor), m_hint(std::move(hint)) {}

void FullScaleWarning::show(bool atFullScale) {
    if (atFullScale == m_shown) {
        return;
    }
    m_shown = atFullScale;
    if (atFullScale) {
        m_label.setFrame(m_color);
        // Built from the stored hint, not from the label's current one, so repeated warnings never
        // pile up lines.
        m_label.setHint(m_hint + "\n" + TranslatedText("Logger", kFullScaleHint));
    } else {
        m_label.setFrame(std::nullopt);
        m_label.setHint(m_hint);
    }
}

}  // namespace vantrel
