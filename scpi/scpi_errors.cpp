/*
 * Maps error numbers to texts, status bits and answer lines, and keeps the bounded queue. push()
 * cleans the detail as it stores it, which lets pop() place it between quotes without escaping.
 * The standard text is looked up only when an entry is read, so the queue holds just numbers and
 * details.
 */
#include "scpi/scpi_errors.h"

#include <array>
#include <utility>

namespace vantrel::scpi {

namespace {

// Number and text, as the standards give them.
constexpr std::array<std::pair<int, std::string_view>, 20> kTexts{{
    {0, "No error"},
    {error::CommandError, "Command error"},
    {error::SyntaxError, "Syntax error"},
    {error::DataTypeError, "Data type error"},
    {error::ParameterNotAllowed, "Parameter not allowed"},
    {error::MissingParameter, "Missing parameter"},
    {error::UndefinedHeader, "Undefined header"},
    {error::HeaderSuffixOutOfRange, "Header suffix out of range"},
    {error::InvalidSuffix, "Invalid suffix"},
    {error::ExecutionError, "Execution error"},
    {error::ParameterError, "Parameter error"},
    {error::SettingsConflict, "Settings conflict"},
    {error::DataOutOfRange, "Data out of range"},
    {error::IllegalParameterValue, "Illegal parameter value"},
    {error::DataStale, "Data corrupt or stale"},
    {error::HardwareError, "Hardware error"},
    {error::HardwareMissing, "Hardware missing"},
    {error::MassStorageError, "Mass storage error"},
    {error::QueueOverflow, "Queue overflow"},
    {error::InputBufferOverrun, "Input buffer overrun"},
}};

// A detail fit to go inside the answer's quoted string: printable ASCII, no double quote.
std::string CleanDetail(std::string_view detail) {
    std::string out;
    for (const char ch : detail) {
        if (out.size() >= kErrorDetailLimit) {
            break;
        }
        const auto byte = static_cast<unsigned char>(ch);
        // Bytes are replaced one for one, so a"b becomes a?b and a two-byte UTF-8 character
        // becomes two question marks.
        out += (byte >= 0x20 && byte < 0x7f && ch != '"') ? ch : '?';
    }
    return out;
}

}  // namespace

std::string_view ErrorText(int code) {
    for (const auto& [number, text] : kTexts) {
        if (number == code) {
            return text;
        }
    }
    return "Error";
}

unsigned EventBitOf(int code) {
    // Each range includes its upper end and excludes its lower one: -199 sets bit 5, -200 sets bit
    // 4. Zero, positive numbers and anything from -500 down set no bit.
    if (code <= -100 && code > -200) {
        return 1U << 5;
    }
    if (code <= -200 && code > -300) {
        return 1U << 4;
    }
    if (code <= -300 && code > -400) {
        return 1U << 3;
    }
    if (code <= -400 && code > -500) {
        return 1U << 2;
    }
    return 0;
}

void ErrorQueue::push(int code, std::string_view detail) {
    if (m_entries.size() >= kErrorQueueSize) {
        // With 16 entries queued, a 17th error overwrites the 16th, so both are lost and the count
        // stays 16. Further errors rewrite the same entry until one is read.
        m_entries.back() = Entry{error::QueueOverflow, {}};
        return;
    }
    m_entries.push_back(Entry{code, CleanDetail(detail)});
}

std::string ErrorQueue::pop() {
    if (m_entries.empty()) {
        return "0,\"No error\"";
    }
    // The entry is moved out before pop_front destroys it. With code -222 and detail 5000 the
    // answer becomes -222,"Data out of range; 5000".
    const Entry e = std::move(m_entries.front());
    m_entries.pop_front();
    std::string out = std::to_string(e.code) + ",\"" + std::string(ErrorText(e.code));
    if (!e.detail.empty()) {
        out += "; " + e.detail;
    }
    return out + "\"";
}

}  // namespace vantrel::scpi
