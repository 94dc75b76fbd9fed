// The command line of a vantrel-cli subcommand: options of the form --name, --name VALUE or
// --name=VALUE, and plain words; "--" ends the options. A refusal is a UsageError whose text
// names the bad word; the program then prints it with the usage line and exits with 2 before it
// has written or sent anything.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::cli {

// A command line that is refused: exit code 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct OptionRule {
    std::string_view name;  // with its dashes: "--count"
    bool takesValue = false;
};

class ParsedArguments {
  public:
    bool has(std::string_view option) const { return m_values.count(std::string(option)) > 0; }
    // The value of an option that takes one, if given (the last one given counts).
    std::optional<std::string> value(std::string_view option) const;
    const std::vector<std::string>& words() const { return m_words; }

  private:
    friend ParsedArguments ParseArguments(const std::vector<std::string>&,
                                          std::initializer_list<OptionRule>, std::size_t);
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_words;
};

// Reads `args` by `rules`. An option not among them, an option's value missing, a value given
// to an option that takes none, or more than `maxWords` plain words: UsageError.
ParsedArguments ParseArguments(const std::vector<std::string>& args,
                               std::initializer_list<OptionRule> rules, std::size_t maxWords);

// The whole number `text` given to `option`, at least 1 and at most `maximum`; else UsageError
// ("--count 0: not a whole number from 1 to ...").
long long PositiveNumber(std::string_view option, const std::string& text,
                         long long maximum = 1'000'000'000'000LL);

// A directory given to `option` that exists and that this user may create files in; else
// UsageError. Returns it as an absolute path.
std::string WritableDirectory(std::string_view option, const std::string& path);

}  // namespace vantrel::cli
