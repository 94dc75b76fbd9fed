#include "generator/generator.h"

#include <algorithm>

#include "controls/services.h"
#include "generator/frequency_tables.h"
#include "texts/ui_text.h"

namespace vantrel {

namespace flag {
constexpr std::uint8_t Out1FromPc = 0x01;
constexpr std::uint8_t Out2FromPc = 0x02;
constexpr std::uint8_t Out1High = 0x04;
constexpr std::uint8_t Out2High = 0x08;
constexpr std::uint8_t Out3High = 0x10;
constexpr std::uint8_t Channel2 = 0x20;
}  // namespace flag

// Bytes 3 and 4 of a channel's frequency setting.
namespace setting {
constexpr std::uint8_t Channel1Mode = 0x42;       // channel 1's byte 3
constexpr std::uint8_t Channel1Prescaler = 0x07;  // bits of PrescalerCode in channel 1's byte 4
constexpr std::uint8_t Channel2Enable = 0x80;     // channel 2's byte 3: this bit, then
constexpr std::uint8_t Channel2Prescaler = 0x0F;  // the bits of PrescalerCode
constexpr std::uint8_t Channel2Mode = 0x10;       // channel 2's byte 4
}  // namespace setting

namespace {

// What the lists hold before the form is created: no entry (made only if asked for then).
const FrequencyTables& NoTables() {
    static const FrequencyTables none{};
    return none;
}

}  // namespace

Generator::Generator(Link& link, const GeneratorControls& controls)
    : m_link(link),
      m_c(controls),
      m_channels{Channel{controls.QXGenerator_OUT1Type, controls.QXGenerator_OUT1Freq,
                         kOut1UsedEntries, flag::Out1FromPc, false},
                 Channel{controls.QXGenerator_OUT2Type, controls.QXGenerator_OUT2Freq,
                         kOut2UsedEntries, flag::Out2FromPc, true}},
      m_plainHints{controls.QXGenerator_OUT1Type->hint(), controls.QXGenerator_OUT1Freq->hint(),
                   controls.QXGenerator_OUT2Type->hint(), controls.QXGenerator_OUT2Freq->hint()} {}

void Generator::FormCreate() {
    m_tables = &KeptFrequencyTables(m_c.locale->decimalSeparator());
    m_c.QXGenerator_OUT1Freq->setItems(ListTexts(m_tables->Generator_Out1Table, kOut1UsedEntries));
    m_c.QXGenerator_OUT2Freq->setItems(ListTexts(m_tables->Generator_Out2Table, kOut2UsedEntries));
    // A selection made by the program raises no change event, so nothing is sent.
    m_c.QXGenerator_OUT1Freq->setItemIndex(0);
    m_c.QXGenerator_OUT2Freq->setItemIndex(0);
    // Nothing is sent at start: the generator has none of what the boxes show.
    show(0, Look::NotSentYet);
    show(1, Look::NotSentYet);
}

void Generator::show(std::size_t channel, Look look) {
    m_look[channel] = look;
    const Channel& ch = m_channels[channel];
    const char* why = look == Look::NotSentYet           ? kNotAppliedYetHint
                      : look == Look::WaitsForAttachment ? kNotAppliedAbsentHint
                      : look == Look::WaitsForAnswer     ? kNotAppliedFailedHint
                                                         : nullptr;
    const std::array<ComboBox*, 2> boxes{ch.type, ch.freq};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const std::string& plain = m_plainHints[channel * 2 + i];
        boxes[i]->setStale(why != nullptr);
        boxes[i]->setHint(why == nullptr ? plain : plain + "\n" + TranslatedText("Generator", why));
    }
}

bool Generator::pending() const {
    return !m_waiting.empty() || m_levelsWaiting;
}

void Generator::delivered(const Channel* ch, bool ok) {
    if (ch == nullptr) {
        m_levelsWaiting = !ok;
        return;
    }
    const std::size_t channel = ch->second ? 1 : 0;
    std::erase(m_waiting, channel);
    if (ok) {
        m_levelsWaiting = false;  // every channel's frame carries the levels
        show(channel, Look::Applied);
        return;
    }
    m_waiting.push_back(channel);
    show(channel, m_link.IsAttached(InstrumentKind::Generator) ? Look::WaitsForAnswer
                                                               : Look::WaitsForAttachment);
}

void Generator::deliverPending() {
    if (!pending() || !m_link.IsAttached(InstrumentKind::Generator)) {
        return;
    }
    while (!m_waiting.empty()) {
        const std::size_t channel = m_waiting.front();
        const Channel& ch = m_channels[channel];
        if (!send(&ch, ch.type)) {
            show(channel, Look::WaitsForAnswer);
            return;  // the rest waits behind it, in order, for the next try
        }
        m_waiting.erase(m_waiting.begin());
        m_levelsWaiting = false;
        show(channel, Look::Applied);
    }
    if (m_levelsWaiting) {
        m_levelsWaiting = !send(nullptr, m_c.QXGenerator_OUT1Value);
    }
}

void Generator::absent() {
    for (std::size_t channel = 0; channel < m_channels.size(); ++channel) {
        const bool waits =
            std::find(m_waiting.begin(), m_waiting.end(), channel) != m_waiting.end();
        show(channel, waits ? Look::WaitsForAttachment : Look::NotSentYet);
    }
}

const FrequencyTables& Generator::tables() const {
    return m_tables != nullptr ? *m_tables : NoTables();
}

const FrequencyTable& Generator::tableOf(const Channel& ch) const {
    return ch.second ? tables().Generator_Out2Table : tables().Generator_Out1Table;
}

const Generator::Channel* Generator::channelOf(const Control* sender) const {
    for (const Channel& ch : m_channels) {
        if (sender == ch.type || sender == ch.freq) {
            return &ch;
        }
    }
    return nullptr;
}

const FrequencyEntry* Generator::selectedEntry(const Channel& ch) const {
    const int index = ch.freq->itemIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= ch.used) {
        return nullptr;
    }
    return &tableOf(ch)[static_cast<std::size_t>(index)];
}

std::size_t& Generator::lastSelected(const Channel& ch) {
    return m_lastSelected[ch.second ? 1 : 0];
}

void Generator::noteSelection(const Channel& ch) {
    const int index = ch.freq->itemIndex();
    if (index < 0) {
        // Typing: red for as long as the text is no frequency.
        ch.freq->setTextInvalid(
            !ParseTypedFrequency(ch.freq->text(), m_c.locale->decimalSeparator()));
        return;
    }
    if (static_cast<std::size_t>(index) < ch.used) {
        lastSelected(ch) = static_cast<std::size_t>(index);
    }
    ch.freq->setTextInvalid(false);
}

void Generator::Generator_ControlClick(const Control* sender) {
    const Channel* ch = channelOf(sender);
    if (ch != nullptr && sender == ch->freq) {
        noteSelection(*ch);
    }
    // Typing over the frequency box of a channel on the generator: no choice yet.
    if (ch != nullptr && sender == ch->freq && ch->type->itemIndex() == 0 &&
        selectedEntry(*ch) == nullptr) {
        return;
    }
    if (!m_link.IsAttached(InstrumentKind::Generator)) {
        delivered(ch, false);  // waits for the generator's attachment
        return;
    }
    delivered(ch, send(ch, sender));
}

bool Generator::send(const Channel* ch, const Control* sender) {
    // Item 0 is "генератор"; item 1 "ПК" and a text typed over the box both mean the PC.
    const bool fromGenerator = ch != nullptr && ch->type->itemIndex() == 0;
    const FrequencyEntry* entry = fromGenerator ? selectedEntry(*ch) : nullptr;
    if (fromGenerator && entry == nullptr && sender == ch->type) {
        // Back to the generator with a typed-over frequency box: the box shows, and the
        // generator gets, the frequency last selected on this channel.
        ch->freq->setItemIndex(static_cast<int>(lastSelected(*ch)));
        ch->freq->setTextInvalid(false);
        entry = selectedEntry(*ch);
    }
    if (fromGenerator && entry == nullptr) {
        return false;
    }

    CommandFrame& f = m_state.Generator_ControlFrame;
    f[0] = command::Control;
    f[1] = m_link.NextSequence(InstrumentKind::Generator);
    if (ch != nullptr) {
        if (ch->second) {
            f[2] |= flag::Channel2;
        } else {
            f[2] &= static_cast<std::uint8_t>(~flag::Channel2);
        }
        if (!fromGenerator) {
            f[2] |= ch->pcFlag;  // the setting in bytes 3..6 stays as it is
        } else {
            f[2] &= static_cast<std::uint8_t>(~ch->pcFlag);
            if (ch->second) {
                f[3] = static_cast<std::uint8_t>(
                    setting::Channel2Enable | (entry->PrescalerCode & setting::Channel2Prescaler));
                f[4] = setting::Channel2Mode;
                f[5] = entry->Divider;
                f[6] = 0;
            } else {
                f[3] = setting::Channel1Mode;
                f[4] = static_cast<std::uint8_t>(entry->PrescalerCode & setting::Channel1Prescaler);
                f[5] = entry->Divider;
            }
        }
    }
    const auto level = [&f](bool high, std::uint8_t mask) {
        f[2] = static_cast<std::uint8_t>(high ? (f[2] | mask) : (f[2] & ~mask));
    };
    level(m_c.QXGenerator_OUT1Value->checked(), flag::Out1High);
    level(m_c.QXGenerator_OUT2Value->checked(), flag::Out2High);
    level(m_c.QXGenerator_OUT3Value->checked(), flag::Out3High);
    SetFrameChecksum(f);
    return m_link.WriteFrame(InstrumentKind::Generator, f);
}

void Generator::Generator_FrequencyEntered(const Control* sender) {
    const Channel* ch = channelOf(sender);
    if (ch == nullptr || sender != ch->freq || ch->freq->itemIndex() >= 0) {
        return;
    }
    const std::optional<float> hz =
        ParseTypedFrequency(ch->freq->text(), m_c.locale->decimalSeparator());
    const std::optional<std::size_t> nearest =
        hz ? NearestEntry(tableOf(*ch), ch->used, *hz) : std::nullopt;
    if (!nearest) {
        ch->freq->setTextInvalid(true);
        return;
    }
    ch->freq->setItemIndex(static_cast<int>(*nearest));
    Generator_ControlClick(ch->freq);
}

}  // namespace vantrel
