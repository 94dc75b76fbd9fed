// The line grammar, as a table: what each line is taken apart into, or the error it raises.
#include <gtest/gtest.h>

#include <string>

#include "scpi/scpi_message.h"

namespace vantrel::scpi {
namespace {

// One command written back as: header path with suffixes, '?' for a query, then its
// parameters as N<number><unit>, W<word> or S<string>; or E<error> when it failed.
std::string Shape(const Command& c) {
    // A failed command shows its number alone, so the table does not depend on how much was read
    // before the error.
    if (c.error != 0) {
        return "E" + std::to_string(c.error);
    }
    std::string out = c.absolute ? ":" : "";
    for (std::size_t i = 0; i < c.path.size(); ++i) {
        out += (i > 0 ? ":" : "") + c.path[i].name;
        // "SOUR" and "SOUR1" give different shapes: the parser records whether digits were there,
        // and the default of 1 is left to the command tree.
        if (c.path[i].suffix) {
            out += "#" + std::to_string(*c.path[i].suffix);
        }
    }
    out += c.query ? "?" : "";
    for (const Parameter& p : c.parameters) {
        switch (p.kind) {
            case Parameter::Kind::Number: {
                char buffer[32];
                // %g prints at most six significant digits and drops trailing zeros, so 1.5E3
                // shows as 1500. A row with more digits would be compared in rounded form. The
                // buffer has ample room for that.
                std::snprintf(buffer, sizeof buffer, "%g", p.number);
                out += " N" + std::string(buffer) + p.unit;
                break;
            }
            case Parameter::Kind::Word:
                out += " W" + p.text;
                break;
            case Parameter::Kind::String:
                out += " S" + p.text;
                break;
        }
    }
    return out;
}

std::string Shapes(const std::string& line) {
    std::string out;
    for (const Command& c : ParseLine(line)) {
        // Commands are divided by " | ", which lets a row show that an error stays with its own
        // command. A line without commands gives an empty string.
        out += (out.empty() ? "" : " | ") + Shape(c);
    }
    return out;
}

TEST(ScpiLine, TakesLinesApartAsTheGrammarSays) {
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"*IDN?", "*IDN?"},
        {"*idn?", "*IDN?"},
        {"", ""},
        {"   ", ""},
        {"sour1:freq 1.5 kHz", "SOUR#1:FREQ N1.5KHZ"},
        {":SOURce2:FREQuency:CW 1.5E3", ":SOURCE#2:FREQUENCY:CW N1500"},
        {"SOUR:FREQ 1.5e+3hz", "SOUR:FREQ N1500HZ"},
        {"SOUR:FREQ 1.5E 3", "SOUR:FREQ N1500"},
        {"SOUR:FREQ .5,-2,+3", "SOUR:FREQ N0.5 N-2 N3"},
        {"SOUR:FREQ MAX", "SOUR:FREQ WMAX"},
        {"OUTP3:LEV high ; *OPC?", "OUTP#3:LEV WHIGH | *OPC?"},
        {"REC:VOLT ON;", "REC:VOLT WON"},
        {R"(X "a;b""c",'d')", R"(X Sa;b"c Sd)"},
        // Errors: each stands for its own command only.
        {"*IDN?;;*OPC?", "*IDN? | E-102 | *OPC?"},
        {"1ABC", "E-102"},
        {"SOUR:", "E-102"},
        {"SOUR FREQ?", "E-102"},
        {"SOUR:FREQ 1,", "E-102"},
        {"SOUR:FREQ 1 2", "E-102"},
        {"SOUR:FREQ \"open", "E-102"},
        {"SOUR:FREQ 1e999", "E-102"},
        {"SOUR:FREQ -", "E-102"},
        {"SOUR1X:FREQ 1", "E-102"},
        {"SOUR1234567890:FREQ 1", "E-114"},
        {"*", "E-102"},
        {"MEAS\xff?;*IDN?", "E-102 | *IDN?"},
    };
    for (const auto& c : cases) {
        // EXPECT lets the remaining rows run after a mismatch, and the message names the line that
        // failed.
        EXPECT_EQ(Shapes(c.line), c.expected) << "line: " << c.line;
    }
    // A NUL byte inside a line (the table's C strings cannot hold one).
    EXPECT_EQ(Shapes(std::string("MEAS\0?", 6)), "E-102");
}

// The rows cover both spellings of mega for hertz, M as milli elsewhere, an unknown prefix, a
// foreign unit and an empty base.
TEST(ScpiUnits, MultipliersOfTheBaseUnitOnly) {
    const struct {
        const char* unit;
        const char* base;
        double factor;  // 0: refused
    } cases[] = {
        {"", "HZ", 1},       {"HZ", "HZ", 1},    {"KHZ", "HZ", 1e3}, {"MHZ", "HZ", 1e6},
        {"MAHZ", "HZ", 1e6}, {"GHZ", "HZ", 1e9}, {"MS", "S", 1e-3},  {"US", "S", 1e-6},
        {"MV", "V", 1e-3},   {"KV", "V", 1e3},   {"V", "HZ", 0},     {"XHZ", "HZ", 0},
        {"S", "V", 0},       {"HZ", "", 0},
    };
    for (const auto& c : cases) {
        const auto factor = UnitMultiplier(c.unit, c.base);
        // Zero can mark a refused unit because no factor that UnitMultiplier returns is 0.
        if (c.factor == 0) {
            EXPECT_FALSE(factor) << c.unit << " for " << c.base;
        } else {
            // ASSERT, not EXPECT, because the next line reads the optional, which is undefined
            // when it is empty. A failure here ends the test and skips the rows after it.
            ASSERT_TRUE(factor) << c.unit << " for " << c.base;
            EXPECT_DOUBLE_EQ(*factor, c.factor) << c.unit;
        }
    }
}

}  // namespace
}  // namespace vantrel::scpi
