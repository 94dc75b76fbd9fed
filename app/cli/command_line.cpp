/*
 * Reads a subcommand's arguments in one pass from left to right into a map of options and a list
 * of plain words, then offers checks for values that must be a number or a directory. Whatever is
 * refused leaves as a UsageError, so a caller that gets a result needs no error check.
 */
#include "app/cli/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace vantrel::cli {

std::optional<std::string> ParsedArguments::value(std::string_view option) const {
    const auto it = m_values.find(std::string(option));
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

ParsedArguments ParseArguments(const std::vector<std::string>& args,
                               std::initializer_list<OptionRule> rules, std::size_t maxWords) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument and a lone "-" are words too, being shorter than two characters; "-5"
        // is taken for an option.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            if (parsed.m_words.size() == maxWords) {
                throw UsageError(maxWords == 0 ? "unexpected word \"" + a + "\""
                                               : "one word too many: \"" + a + "\"");
            }
            parsed.m_words.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = a.find('=');
        // Without '=' the position is npos and substr gives the whole argument. Only the first '='
        // splits: "--out=a=b" gives "--out" and "a=b".
        const std::string name = a.substr(0, equals);
        const OptionRule* rule = nullptr;
        for (const OptionRule& s : rules) {
            if (s.name == name) {
                rule = &s;
            }
        }
        if (rule == nullptr) {
            throw UsageError("unknown option " + name);
        }
        if (!rule->takesValue) {
            if (equals != std::string::npos) {
                throw UsageError("option " + name + " takes no value");
            }
            // Stored with an empty text, so that has() finds it.
            parsed.m_values[name] = {};
            continue;
        }
        if (equals != std::string::npos) {
            parsed.m_values[name] = a.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, so "--out --to" gives --out the
            // value "--to".
            parsed.m_values[name] = args[++i];
        } else {
            throw UsageError("option " + name + " needs a value");
        }
    }
    return parsed;
}

long long PositiveNumber(std::string_view option, const std::string& text, long long maximum) {
    long long v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character that does not fit: "12x" leaves ptr before end. Too
    // many digits for a long long set ec.
    if (text.empty() || ec != std::errc{} || ptr != end || v < 1 || v > maximum) {
        throw UsageError(std::string(option) + " " + text + ": not a whole number from 1 to " +
                         std::to_string(maximum));
    }
    return v;
}

std::string WritableDirectory(std::string_view option, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec)) {
        throw UsageError(std::string(option) + " " + path + ": no such directory");
    }
    // Creating a file in a directory needs both write and search permission on it.
    if (::access(path.c_str(), W_OK | X_OK) != 0) {
        throw UsageError(std::string(option) + " " + path + ": " + std::strerror(errno));
    }
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

}  // namespace vantrel::cli
