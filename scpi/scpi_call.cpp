/*
 * Turns a command's parsed parameters into checked values, and values into reply text. The readers
 * get their parameter through parameter(), and on failure add one error to the call's own list and
 * return nothing, so a handler needs to test just the result. Errors stay in the call until its
 * owner collects them with errors(). Keywords and choices go through MnemonicMatches, which
 * compares against upper-case text, so words must arrive in upper case.
 */
#include "scpi/scpi_call.h"

#include <charconv>
#include <cmath>

#include "scpi/scpi_errors.h"

namespace vantrel::scpi {

std::string FormatNumber(double value) {
    if (!std::isfinite(value)) {
        return std::string(kNoValue);
    }
    char buffer[64];
    // The shortest form of a double takes about 24 characters, so the buffer cannot run out.
    // to_chars writes no terminating null, which is why the string ends at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

std::string FormatNumber(float value) {
    if (!std::isfinite(value)) {
        return std::string(kNoValue);
    }
    char buffer[64];
    // The float overload matters: 0.1f gives 0.1 here, but widened to double it would give
    // 0.10000000149011612.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

std::string QuoteString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

bool MnemonicMatches(std::string_view given, std::string_view node) {
    // "FREQuency" yields FREQ and FREQUENCY; anything between, such as FREQU, matches neither. A
    // character that is not a letter goes into the long form only.
    std::string shortForm, longForm;
    for (const char c : node) {
        if (c >= 'A' && c <= 'Z') {
            shortForm += c;
        }
        longForm += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return given == shortForm || given == longForm;
}

void Call::error(int code, std::string_view detail) {
    // The detail is copied because callers pass temporaries, such as the std::to_string result in
    // suffixWithin.
    m_errors.emplace_back(code, std::string(detail));
}

bool Call::suffixWithin(std::size_t i, long highest) {
    const long s = suffix(i);
    if (s < 1 || s > highest) {
        error(error::HeaderSuffixOutOfRange, std::to_string(s));
        return false;
    }
    return true;
}

bool Call::parameterCount(std::size_t required, std::size_t count) {
    const std::size_t given = m_command.parameters.size();
    if (given > count) {
        error(error::ParameterNotAllowed);
        return false;
    }
    if (given < required) {
        error(error::MissingParameter);
        return false;
    }
    return true;
}

const Parameter* Call::parameter(std::size_t i) {
    if (i >= m_command.parameters.size()) {
        error(error::MissingParameter);
        return nullptr;
    }
    return &m_command.parameters[i];
}

std::optional<double> Call::number(std::size_t i, const NumberRule& rule) {
    const Parameter* p = parameter(i);
    if (p == nullptr) {
        return std::nullopt;
    }
    // Keywords return the rule's values directly, before the unit and range checks, so
    // lowestWritten and highestWritten do not affect them.
    if (p->kind == Parameter::Kind::Word) {
        if (MnemonicMatches(p->text, "MINimum")) {
            return rule.minimum;
        }
        if (MnemonicMatches(p->text, "MAXimum")) {
            return rule.maximum;
        }
        if (MnemonicMatches(p->text, "DEFault")) {
            return rule.byDefault;
        }
        // The standard's names of the infinities and of "not a number" are numbers, but none
        // that a setting can take.
        if (p->text == "INF" || p->text == "NINF" || p->text == "NAN") {
            error(error::ParameterError, p->text);
            return std::nullopt;
        }
        error(error::IllegalParameterValue, p->text);
        return std::nullopt;
    }
    if (p->kind != Parameter::Kind::Number) {
        error(error::DataTypeError, "a number is expected");
        return std::nullopt;
    }
    const std::optional<double> factor = UnitMultiplier(p->unit, rule.unit);
    // The second test refuses a unit on a plain number whatever UnitMultiplier answered.
    if (!factor || (rule.unit.empty() && !p->unit.empty())) {
        error(error::InvalidSuffix, p->unit);
        return std::nullopt;
    }
    const double value = p->number * *factor;
    // The limits apply after scaling: 2.5 with a factor of 1000 is tested as 2500. The isfinite
    // test is needed because a NaN would pass both comparisons.
    if (!std::isfinite(value) || value < rule.lowestWritten.value_or(rule.minimum) ||
        value > rule.highestWritten.value_or(rule.maximum)) {
        error(error::DataOutOfRange, FormatNumber(value));
        return std::nullopt;
    }
    return value;
}

std::optional<bool> Call::boolean(std::size_t i) {
    const Parameter* p = parameter(i);
    if (p == nullptr) {
        return std::nullopt;
    }
    // A number with a unit is not taken as a boolean; it falls through to the error at the end.
    if (p->kind == Parameter::Kind::Number && p->unit.empty()) {
        return std::fabs(p->number) >= 0.5;  // rounded to a whole number, as the standard says
    }
    if (p->kind == Parameter::Kind::Word) {
        if (p->text == "ON") {
            return true;
        }
        if (p->text == "OFF") {
            return false;
        }
    }
    error(error::IllegalParameterValue, "ON, OFF, 1 or 0 is expected");
    return std::nullopt;
}

std::optional<std::size_t> Call::choice(std::size_t i,
                                        std::initializer_list<std::string_view> choices) {
    const Parameter* p = parameter(i);
    if (p == nullptr) {
        return std::nullopt;
    }
    if (p->kind == Parameter::Kind::Word) {
        std::size_t index = 0;
        for (const std::string_view c : choices) {
            // The first match wins, so order decides the result: with {"GENerator", "PC"}, GEN
            // gives 0 and PC gives 1.
            if (MnemonicMatches(p->text, c)) {
                return index;
            }
            ++index;
        }
        error(error::IllegalParameterValue, p->text);
        return std::nullopt;
    }
    error(error::DataTypeError, "a word is expected");
    return std::nullopt;
}

}  // namespace vantrel::scpi
