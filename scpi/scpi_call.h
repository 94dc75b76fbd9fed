// What a command's handler sees of the command it runs (its parameters, read with the standard
// errors) and how it answers: a reply, an error for the queue, or a wait for a new reading.
//
// Every reader queues its error and returns nothing when the parameter is missing, of the wrong
// type, has a unit of another quantity or lies outside its range; the handler then returns
// without acting. A query answers one reply; a handler that queues an error still answers, so
// that a client reading its answer never waits for one that does not come.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/command_frame.h"
#include "scpi/scpi_message.h"

namespace vantrel::scpi {

// The reply of a measurement that has no value (SCPI's "not a number").
inline constexpr std::string_view kNoValue = "9.91E+37";

// A number as replies write it: the shortest text that reads back as the same double, '.' as
// the decimal separator whatever the locale; 9.91E+37 for a value that is not finite.
std::string FormatNumber(double value);
// A float as replies write it: the shortest text that reads back as the same float.
std::string FormatNumber(float value);
// A string parameter as a reply writes it: in double quotes, a quote doubled.
std::string QuoteString(std::string_view text);

// A numeric parameter's rule: the unit its value is in (empty: a plain number), its range and
// the values MINimum, MAXimum and DEFault stand for.
struct NumberRule {
    std::string_view unit;
    double minimum;
    double maximum;
    double byDefault;
    // The values accepted when written as numbers, where they differ from minimum..maximum (a
    // frequency goes to the nearest entry from any positive value).
    std::optional<double> lowestWritten{};
    std::optional<double> highestWritten{};
};

class Call {
  public:
    enum class Stage { First, Fresh, TimedOut };

    Call(const Command& command, std::vector<long> suffixes, Stage stage)
        : m_command(command), m_suffixes(std::move(suffixes)), m_stage(stage) {}

    bool query() const { return m_command.query; }
    // The numeric suffix of the pattern's i-th '#' node: 1 where the client gave none.
    long suffix(std::size_t i) const { return i < m_suffixes.size() ? m_suffixes[i] : 1; }
    // True when the suffix lies within 1..highest; else -114 is queued.
    bool suffixWithin(std::size_t i, long highest);

    // -108 when more than `count` parameters were given, -109 when fewer than `required`.
    bool parameterCount(std::size_t required, std::size_t count);
    std::optional<double> number(std::size_t i, const NumberRule& rule);
    std::optional<bool> boolean(std::size_t i);
    // The index of the choice the word parameter names, each choice written in its long form
    // with its short form in upper case ("GENerator"): either form, any case.
    std::optional<std::size_t> choice(std::size_t i,
                                      std::initializer_list<std::string_view> choices);

    void reply(std::string text) { m_reply = std::move(text); }
    void error(int code, std::string_view detail = {});

    // A measurement query that must see a new reading of `kind`: the session runs the handler
    // again with stage Fresh once one came, or TimedOut when none came within the bounded wait.
    void waitFor(InstrumentKind kind) { m_waitFor = kind; }
    Stage stage() const { return m_stage; }

    const std::optional<std::string>& replyText() const { return m_reply; }
    const std::vector<std::pair<int, std::string>>& errors() const { return m_errors; }
    std::optional<InstrumentKind> waiting() const { return m_waitFor; }

  private:
    const Parameter* parameter(std::size_t i);

    const Command& m_command;
    std::vector<long> m_suffixes;
    Stage m_stage;
    std::optional<std::string> m_reply;
    std::vector<std::pair<int, std::string>> m_errors;
    std::optional<InstrumentKind> m_waitFor;
};

// Whether a mnemonic as given ("FREQ", "FREQUENCY") names the node written "FREQuency": its
// short form (the upper-case letters) or its long form, in upper case.
bool MnemonicMatches(std::string_view given, std::string_view node);

}  // namespace vantrel::scpi
