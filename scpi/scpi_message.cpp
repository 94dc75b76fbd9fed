/*
 * Splits a message line into commands, reads each into a Command value, and turns unit prefixes
 * into factors. ParseLine cuts the line at ';' outside quotes, refuses pieces with bytes outside
 * the allowed range, and gives each other piece to its own CommandReader. The reader moves one
 * index, m_i, forward through header, optional '?' and comma-separated parameters, filling m_c on
 * the way. A bad piece yields a Command with a nonzero error, so the commands around it are still
 * read. UnitMultiplier stands apart: the parser stores number and unit separately and does not
 * call it.
 */
#include "scpi/scpi_message.h"

#include <array>
#include <charconv>
#include <utility>

namespace vantrel::scpi {

namespace {

// Plain ASCII comparisons do not depend on the locale, and a char with a negative value is simply
// no letter, where std::isalpha would be undefined.
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads one command from its text (between separators); the text has no ';' outside quotes.
class CommandReader {
  public:
    explicit CommandReader(std::string_view text) : m_s(text) {}

    // The returns move m_c out, so a reader gives one command and is not used again.
    Command read() {
        skipSpace();
        if (atEnd()) {
            return fail("empty command");
        }
        if (!readHeader()) {
            return std::move(m_c);
        }
        if (peek() == '?') {
            m_c.query = true;
            ++m_i;
        }
        // Parameters need white space before them: in "FREQ1.5" the 1 is taken as a suffix and the
        // '.' is refused here.
        if (!atEnd() && !IsSpace(peek())) {
            return fail("unexpected character after header");
        }
        skipSpace();
        if (atEnd()) {
            return std::move(m_c);
        }
        // Each pass starts where a parameter must stand. After the comma of "1," the next pass
        // finds the end, and readParameter refuses it as empty.
        for (;;) {
            skipSpace();
            if (!readParameter()) {
                return std::move(m_c);
            }
            skipSpace();
            if (atEnd()) {
                return std::move(m_c);
            }
            if (peek() != ',') {
                return fail("expected ',' between parameters");
            }
            ++m_i;
        }
    }

  private:
    bool atEnd() const { return m_i >= m_s.size(); }
    // The '\0' at the end passes no letter, digit or separator test, so loops over peek() stop
    // there without their own bounds check. ParseLine has already refused real NUL bytes.
    char peek() const { return atEnd() ? '\0' : m_s[m_i]; }
    void skipSpace() {
        while (!atEnd() && IsSpace(m_s[m_i])) {
            ++m_i;
        }
    }
    Command fail(std::string_view detail) {
        m_c.error = -102;
        m_c.errorDetail = detail;
        return std::move(m_c);
    }
    bool failed(std::string_view detail) {
        fail(detail);
        return false;
    }

    bool readHeader() {
        if (peek() == '*') {
            ++m_i;
            std::string name = "*";
            // Letters only: in "*IDN1" the 1 ends the loop, and read() then refuses it as a
            // character after the header.
            while (IsLetter(peek())) {
                name += Upper(m_s[m_i++]);
            }
            if (name.size() == 1) {
                return failed("'*' without a command name");
            }
            m_c.common = true;
            m_c.path.push_back(Mnemonic{std::move(name), std::nullopt});
            return true;
        }
        if (peek() == ':') {
            m_c.absolute = true;
            ++m_i;
        }
        for (;;) {
            if (!IsLetter(peek())) {
                return failed("a header mnemonic must start with a letter");
            }
            std::string name;
            while (IsLetter(peek()) || peek() == '_') {
                name += Upper(m_s[m_i++]);
            }
            Mnemonic m{std::move(name), std::nullopt};
            const std::size_t digits = m_i;
            while (IsDigit(peek())) {
                ++m_i;
            }
            if (m_i > digits) {
                // More digits than a suffix may have are out of its range, not a new word.
                if (m_i - digits > 9) {
                    m_c.error = -114;
                    m_c.errorDetail = "suffix too long";
                    return false;
                }
                // At most nine digits get here, so the value is at most 999999999. That fits a
                // long even where it has 32 bits, and the result of from_chars needs no check.
                long value = 0;
                std::from_chars(m_s.data() + digits, m_s.data() + m_i, value);
                m.suffix = value;
            }
            if (IsLetter(peek()) || peek() == '_') {
                return failed("letters after a header suffix");
            }
            m_c.path.push_back(std::move(m));
            if (peek() != ':') {
                return true;
            }
            ++m_i;
        }
    }

    bool readParameter() {
        const char c = peek();
        if (c == '"' || c == '\'') {
            return readString(c);
        }
        if (IsLetter(c)) {
            Parameter p;
            p.kind = Parameter::Kind::Word;
            while (IsLetter(peek()) || IsDigit(peek()) || peek() == '_') {
                p.text += Upper(m_s[m_i++]);
            }
            m_c.parameters.push_back(std::move(p));
            return true;
        }
        if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
            return readNumber();
        }
        if (atEnd() || c == ',') {
            return failed("empty parameter");
        }
        return failed("invalid character in a parameter");
    }

    bool readString(char quote) {
        ++m_i;
        Parameter p;
        p.kind = Parameter::Kind::String;
        for (;;) {
            if (atEnd()) {
                return failed("unterminated string");
            }
            const char ch = m_s[m_i++];
            if (ch == quote) {
                // Two quotes in a row stand for one character and the string goes on. The other
                // kind of quote is ordinary text and needs no doubling.
                if (peek() == quote) {
                    p.text += quote;
                    ++m_i;
                    continue;
                }
                break;
            }
            p.text += ch;
        }
        m_c.parameters.push_back(std::move(p));
        return true;
    }

    bool readNumber() {
        const std::size_t start = m_i;
        if (peek() == '+' || peek() == '-') {
            ++m_i;
        }
        // Counts digits on both sides of the point, so ".5" and "5." pass while "-" and "." fail.
        std::size_t mantissaDigits = 0;
        while (IsDigit(peek())) {
            ++m_i;
            ++mantissaDigits;
        }
        if (peek() == '.') {
            ++m_i;
            while (IsDigit(peek())) {
                ++m_i;
                ++mantissaDigits;
            }
        }
        if (mantissaDigits == 0) {
            return failed("a number without digits");
        }
        // An exponent: E, optional white space, sign, digits. An E not followed by one is the
        // start of a unit ("1 EX" would be exa; there is no such unit here).
        const std::size_t beforeExponent = m_i;
        if (peek() == 'E' || peek() == 'e') {
            std::size_t j = m_i + 1;
            while (j < m_s.size() && IsSpace(m_s[j])) {
                ++j;
            }
            if (j < m_s.size() && (m_s[j] == '+' || m_s[j] == '-')) {
                ++j;
            }
            const std::size_t expDigits = j;
            while (j < m_s.size() && IsDigit(m_s[j])) {
                ++j;
            }
            // Moves on only when exponent digits were found: "1.5E 3" ends after the 3, while
            // "1EX" stays at the E, so that the unit loop below reads "EX".
            m_i = j > expDigits ? j : beforeExponent;
        }
        // from_chars takes neither inner white space nor a leading '+', so the number is copied
        // without them: "+1.5E 3" becomes "1.5E3".
        std::string digits;
        for (std::size_t k = start; k < m_i; ++k) {
            if (!IsSpace(m_s[k])) {
                digits += m_s[k];
            }
        }
        if (!digits.empty() && digits[0] == '+') {
            digits.erase(0, 1);
        }
        Parameter p;
        p.kind = Parameter::Kind::Number;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), p.number);
        if (ec != std::errc{} || end != digits.data() + digits.size()) {
            return failed("number out of range");
        }
        skipSpace();
        while (IsLetter(peek())) {
            p.unit += Upper(m_s[m_i++]);
        }
        // White space was skipped before the unit, so "1 2" arrives here at the 2 and is refused
        // as one bad number, not read as two parameters.
        if (IsDigit(peek()) || peek() == '_' || peek() == '.') {
            return failed("invalid number");
        }
        m_c.parameters.push_back(std::move(p));
        return true;
    }

    // A view, not a copy: the text must outlive the reader. ParseLine's pieces point into its
    // caller's line.
    std::string_view m_s;
    std::size_t m_i = 0;
    Command m_c;
};

}  // namespace

std::vector<Command> ParseLine(std::string_view line) {
    std::vector<Command> commands;
    // Splits at ';' outside quoted strings; an unterminated string runs to the end.
    std::vector<std::string_view> pieces;
    std::size_t begin = 0;
    char quote = '\0';
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Only the quote character that opened a string closes it. A doubled quote closes and at
        // once reopens it, so this scan agrees with readString without a special case.
        if (quote != '\0') {
            if (c == quote) {
                quote = '\0';
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            pieces.push_back(line.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    // The rest after the last ';' is always added, so back() below has an element even for an
    // empty line.
    pieces.push_back(line.substr(begin));
    // White space only after the last separator (or on the whole line) is no command.
    auto blank = [](std::string_view s) {
        for (const char c : s) {
            if (!IsSpace(c)) {
                return false;
            }
        }
        return true;
    };
    // Only the last piece may be dropped. "*IDN?;;*OPC?" keeps its blank middle piece, which
    // becomes an error of its own.
    if (blank(pieces.back())) {
        pieces.pop_back();
    }
    for (const std::string_view piece : pieces) {
        // Bytes a message may not carry make the command a syntax error whatever else it says.
        bool clean = true;
        for (const char c : piece) {
            // Makes 0xFF compare as 255 whether char is signed or not. Quoted text is checked too.
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t') || byte > 0x7e) {
                clean = false;
            }
        }
        if (!clean) {
            Command bad;
            bad.error = -102;
            bad.errorDetail = "invalid byte";
            commands.push_back(std::move(bad));
            continue;
        }
        commands.push_back(CommandReader(piece).read());
    }
    return commands;
}

std::optional<double> UnitMultiplier(std::string_view unit, std::string_view base) {
    // The comparison is exact, so both names must be in upper case, as the parser leaves units. A
    // number without a unit counts as being in the base unit.
    if (unit.empty() || unit == base) {
        return 1.0;
    }
    // "MHZ" is megahertz by the standard's own exception; any other M is milli.
    if (base == "HZ" && unit == "MHZ") {
        return 1e6;
    }
    // The size test comes first because it keeps the subtraction from wrapping around. It also
    // makes sure that a prefix is left.
    if (unit.size() <= base.size() || unit.substr(unit.size() - base.size()) != base) {
        return std::nullopt;
    }
    static constexpr std::array<std::pair<std::string_view, double>, 11> kPrefixes{{
        {"EX", 1e18},
        {"PE", 1e15},
        {"T", 1e12},
        {"G", 1e9},
        {"MA", 1e6},
        {"K", 1e3},
        {"M", 1e-3},
        {"U", 1e-6},
        {"N", 1e-9},
        {"P", 1e-12},
        {"F", 1e-15},
    }};
    const std::string_view prefix = unit.substr(0, unit.size() - base.size());
    for (const auto& [name, factor] : kPrefixes) {
        // Compares the whole prefix, so the table's order does not matter: "MAHZ" leaves "MA" and
        // gives 1e6, "MS" for "S" leaves "M" and gives 1e-3, and "XHZ" matches nothing.
        if (prefix == name) {
            return factor;
        }
    }
    return std::nullopt;
}

}  // namespace vantrel::scpi
