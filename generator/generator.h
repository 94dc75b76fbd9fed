// The generator's behaviour on the window's controls: the frequency lists, the control frame
// sent on every change of a generator control, and the hidden register access panel.
//
// Control frame (command 2), built in Generator_ControlFrame, which keeps its bytes between
// sends; a send assigns only the bytes of the channel its sender belongs to, and the levels:
//   byte 0  2
//   byte 1  NextSequence(generator)
//   byte 2  bit 0 output 1 takes the PC's level, bit 1 output 2 does; bits 2, 3, 4 levels of
//           outputs 1, 2, 3 HIGH; bit 5 the last source or frequency box changed is channel 2's
//   byte 3..6  the frequency setting built last, of either channel:
//           channel 1: 0x42, PrescalerCode & 0x07, Divider, (byte 6 left)
//           channel 2: 0x80 | (PrescalerCode & 0x0F), 0x10, Divider, 0
//   byte 7  checksum
//
// Register frames (commands 3 and 4), both built in Generator_RegisterFrame:
//   byte 0  3 (read) or 4 (write)
//   byte 1  read: NextSequence(logger); write: NextSequence(generator)
//   byte 2, 3  the low 16 bits of AddrEdit's number, low byte first
//   byte 4  read: 0; write: the low 8 bits of OutDataEdit's number
//   byte 5, 6  left: a read's answer is read into the buffer, so its bytes go out again
//   byte 7  checksum
#pragma once

#include "texts/ui_text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "generator/frequency_tables.h"
#include "generator/generator_controls.h"
#include "link/link.h"

namespace vantrel {

// The line a channel's boxes add to their hints while the generator does not have what they
// show: nothing chosen was delivered yet (at start, or since the generator was plugged in), or
// the last choice waits for the generator to be plugged in, or to answer.
inline constexpr const char* kNotAppliedYetHint =
    VANTREL_TEXT("Generator", "Не применено: генератору ещё не отправлен выбор этого канала");
inline constexpr const char* kNotAppliedAbsentHint = VANTREL_TEXT(
    "Generator", "Не применено: генератор не подключён, выбор будет отправлен при подключении");
inline constexpr const char* kNotAppliedFailedHint = VANTREL_TEXT(
    "Generator",
    "Не применено: генератор не принял выбор, он будет отправлен снова, когда генератор ответит");

struct GeneratorState {
    CommandFrame Generator_ControlFrame{};
    CommandFrame Generator_RegisterFrame{};
};

class Generator {
  public:
    Generator(Link& link, const GeneratorControls& controls);

    GeneratorState& state() { return m_state; }
    // The lists' tables: the process's kept ones for the user's separator once the form is
    // created (shared, never copied), empty ones before.
    const FrequencyTables& tables() const;

    // The generator's part of the window's creation: takes both tables (KeptFrequencyTables),
    // fills both frequency lists in one go and selects item 0 of each. Nothing is sent.
    void FormCreate();

    // The one handler of the two source boxes, the two frequency boxes and the three level
    // boxes. While the user types over a frequency box (no item selected) with the generator as
    // the channel's source, there is no frequency to send yet: nothing is sent and no sequence
    // number is taken; the typed text shows red while it does not parse. A change of a source box
    // to "генератор" while its frequency box has no item selected selects the item last selected
    // on that channel (item 0 before any), so that the source change is always sent.
    void Generator_ControlClick(const Control* sender);

    // The user has finished typing over a frequency box (Enter). A text that parses as a
    // frequency (ParseTypedFrequency) selects the channel's nearest entry (NearestEntry), shows
    // its text in the normal colour and is sent as a choice of that entry would be; any other
    // text is shown red and nothing is sent.
    void Generator_FrequencyEntered(const Control* sender);

    // Whether the generator has the channel's setting (0: channel 1, 1: channel 2) as its boxes
    // show it. Until a choice of the channel is delivered, and while one waits, the boxes show
    // the stale look and their hints say why.
    bool applied(int channel) const {
        return m_look[static_cast<std::size_t>(channel)] == Look::Applied;
    }
    // A choice (or a level) whose frame was not delivered waits to be sent.
    bool pending() const;

    // The generator was plugged in, or answers again: the choices that wait are sent, oldest
    // first, until one fails. Also the retry while one waits (at most once a call).
    void deliverPending();
    // The generator is gone: what it had is unknown, every channel shows "not applied" until a
    // choice reaches the next attachment. Nothing is sent.
    void absent();

    // Register access panel. A number text that does not convert is shown through the error
    // display; nothing is sent, INDataEdit keeps its text, the sequence number taken stays used.
    void AddrEditChange();
    void OutDataEditChange();

  private:
    // One frequency channel: its two boxes, how much of its table it uses and where its
    // setting goes in the frame.
    struct Channel {
        ComboBox* type;
        ComboBox* freq;
        std::size_t used;
        std::uint8_t pcFlag;
        bool second;
    };
    const Channel* channelOf(const Control* sender) const;
    const FrequencyTable& tableOf(const Channel& ch) const;
    const FrequencyEntry* selectedEntry(const Channel& ch) const;
    std::size_t& lastSelected(const Channel& ch);
    void noteSelection(const Channel& ch);
    // The whole number in the edit, or nothing after showing the conversion error.
    std::optional<std::int32_t> convert(const Edit& edit);
    // Builds and sends the control frame for the change of `sender` (nullptr for no channel);
    // false when it was not sent or not delivered.
    bool send(const Channel* ch, const Control* sender);

    // What a channel's boxes show of the generator's state.
    enum class Look { NotSentYet, Applied, WaitsForAttachment, WaitsForAnswer };
    void show(std::size_t channel, Look look);
    // The outcome of a frame for a channel (nullptr: the levels only).
    void delivered(const Channel* ch, bool ok);

    Link& m_link;
    GeneratorControls m_c;
    GeneratorState m_state;
    const FrequencyTables* m_tables = nullptr;  // the kept ones, once the form is created
    std::array<Channel, 2> m_channels;
    // Per channel, the item last selected in its frequency box.
    std::array<std::size_t, 2> m_lastSelected{};
    std::array<Look, 2> m_look{Look::NotSentYet, Look::NotSentYet};
    std::array<std::string, 4> m_plainHints;  // type and frequency box of each channel
    // The channels whose last choice waits, in the order they were chosen; the levels wait
    // when a level box's frame was not delivered (every channel's frame carries them too).
    std::vector<std::size_t> m_waiting;
    bool m_levelsWaiting = false;
};

}  // namespace vantrel
