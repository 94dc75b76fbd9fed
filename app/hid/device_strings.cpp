/*
 * Turns the text that enumeration and hidapi deliver into IDs and UTF-8 strings, keeping no state
 * between calls. ParseHidId cuts its input at the colons and passes each piece to HexField, so one
 * bad field rejects the whole value. The name split and the wide-text conversion have no failure
 * result: whatever comes in yields some text.
 */
#include "app/hid/device_strings.h"

#include <charconv>

namespace vantrel::hid {

namespace {

// One hex field of HID_ID, at most 8 digits, nothing else.
std::optional<std::uint32_t> HexField(std::string_view field) {
    // Eight hex digits fill 32 bits exactly, so the parse below can't overflow.
    if (field.empty() || field.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const char* end = field.data() + field.size();
    const auto [ptr, ec] = std::from_chars(field.data(), end, value, 16);
    // from_chars stops at the first character that is no hex digit and still reports success:
    // "12G4" gives 0x12 with ptr at the G, which only the comparison with end rejects.
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<HidIds> ParseHidId(std::string_view hidId) {
    const std::size_t first = hidId.find(':');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t second = hidId.find(':', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const auto bus = HexField(hidId.substr(0, first));
    const auto vendor = HexField(hidId.substr(first + 1, second - first - 1));
    // A third colon isn't searched for; it lands in this field, where HexField refuses it.
    const auto product = HexField(hidId.substr(second + 1));
    if (!bus || !vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF) {
        return std::nullopt;
    }
    return HidIds{*bus, static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product)};
}

DeviceStrings StringsFromHidName(std::string_view hidName) {
    // "Acme Labs Probe" gives "Acme Labs" and "Probe"; a trailing space gives an empty product.
    const std::size_t space = hidName.rfind(' ');
    if (space == std::string_view::npos) {
        return {std::string(), std::string(hidName)};
    }
    return {std::string(hidName.substr(0, space)), std::string(hidName.substr(space + 1))};
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (const wchar_t w : text) {
        // A negative wchar_t becomes a value beyond U+10FFFF, which is replaced below.
        auto c = static_cast<std::uint32_t>(w);  // NOLINT(bugprone-signed-char-misuse)
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC: the top 4 bits, then two groups of 6.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace vantrel::hid
