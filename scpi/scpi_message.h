// A program message line taken apart: its commands (separated by ';'), each a header and its
// parameters. Nothing here knows the command tree; the session looks the headers up.
//
// The grammar, after IEEE 488.2:
//   line      := command (';' command)*   ; a trailing CR before the LF is dropped by the caller
//   command   := header ['?'] [' '+ parameter (',' parameter)*]
//   header    := '*' letters                      (a common command, *IDN)
//              | [':'] mnemonic (':' mnemonic)*   (mnemonic: a letter, then letters, digits or
//                                                  '_'; trailing digits are its numeric suffix)
//   parameter := number [unit]   e.g. 1500, 1.5E3, 1.5 kHz, -2.5mV, .5
//              | word            e.g. ON, MINimum, GEN (character data)
//              | string          "text" or 'text' (a doubled quote stands for one)
// White space (space, tab) may surround separators. Any other byte, a control byte or one above
// 0x7E, is a syntax error of the command it stands in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::scpi {

struct Mnemonic {
    std::string name;            // upper case, without its suffix: "SOUR"
    std::optional<long> suffix;  // the digits that followed it, when there were any
};

struct Parameter {
    enum class Kind { Number, Word, String };
    Kind kind = Kind::Word;
    double number = 0.0;  // Number: the value as written, before the unit's multiplier
    std::string unit;     // Number: the unit as written, upper case ("KHZ", "MS"); may be empty
    std::string text;     // Word: upper case; String: the text between the quotes
};

struct Command {
    bool common = false;         // a '*' header
    bool absolute = false;       // began with ':'
    std::vector<Mnemonic> path;  // for a common command one entry: "*IDN"
    bool query = false;
    std::vector<Parameter> parameters;
    int error = 0;            // nonzero: the command could not be parsed (SCPI error number)
    std::string errorDetail;  // what was wrong, for the error queue
};

// Splits a line (without its LF) into commands. An empty line gives none; an empty command
// between two separators gives one with a syntax error. Never throws for any bytes.
std::vector<Command> ParseLine(std::string_view line);

// The multiplier of a unit for the base unit it must be in ("KHZ" for "HZ" gives 1e3, "MHZ"
// gives 1e6, "MS" for "S" gives 1e-3, "MV" for "V" gives 1e-3, "HZ" gives 1, "" gives 1);
// nothing when the unit is not `base` with one of the standard multipliers.
std::optional<double> UnitMultiplier(std::string_view unit, std::string_view base);

}  // namespace vantrel::scpi
