// The hidden register access panel of the generator: AddrEdit reads one register (command 3),
// OutDataEdit writes one byte to the register at AddrEdit's address (command 4).
#include "controls/services.h"
#include "generator/generator.h"
#include "numbers/parse_int.h"
#include "texts/ui_text.h"

namespace vantrel {

std::optional<std::int32_t> Generator::convert(const Edit& edit) {
    const std::string text = edit.text();
    std::optional<std::int32_t> value = ParseWholeNumber(text);
    if (!value) {
        // The one error of the program that reaches the user as a message; shown here rather
        // than thrown, because no exception may cross the toolkit's event loop.
        m_c.errors->showError(ShownText("Generator", "'%1' не является целым числом").arg(text));
    }
    return value;
}

void Generator::AddrEditChange() {
    if (!m_link.IsAttached(InstrumentKind::Generator)) {
        return;
    }
    CommandFrame& f = m_state.Generator_RegisterFrame;
    f[0] = command::RegisterRead;
    // The read takes its number from the logger's counter, not the generator's.
    f[1] = m_link.NextSequence(InstrumentKind::Logger);
    const std::optional<std::int32_t> address = convert(*m_c.AddrEdit);
    if (!address) {
        return;
    }
    PutFrameAddress(f, static_cast<std::uint16_t>(*address));  // its low 16 bits
    f[4] = 0;
    SetFrameChecksum(f);
    m_link.WriteFrame(InstrumentKind::Generator, f);
    m_link.ReadFrame(InstrumentKind::Generator, f);  // a failed read leaves zeros: shows 0
    m_c.INDataEdit->setText(std::to_string(f[4]));
}

void Generator::OutDataEditChange() {
    if (!m_link.IsAttached(InstrumentKind::Generator)) {
        return;
    }
    CommandFrame& f = m_state.Generator_RegisterFrame;
    f[0] = command::RegisterWrite;
    f[1] = m_link.NextSequence(InstrumentKind::Generator);
    const std::optional<std::int32_t> address = convert(*m_c.AddrEdit);
    if (!address) {
        return;
    }
    PutFrameAddress(f, static_cast<std::uint16_t>(*address));  // its low 16 bits
    const std::optional<std::int32_t> data = convert(*m_c.OutDataEdit);
    if (!data) {
        return;
    }
    f[4] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*data) & 0xFF);
    SetFrameChecksum(f);
    m_link.WriteFrame(InstrumentKind::Generator, f);
}

}  // namespace vantrel
