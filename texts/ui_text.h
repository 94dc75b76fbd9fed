// The texts the program shows a person, in the language of the user's interface. Every text is
// written in the code as its Russian source; the layers below Qt form what they show through
// ShownText(), and the Qt side installs the translator that looks the source up in the program's
// translations (QCoreApplication::translate). With no translator installed (the tests of the
// plain layers, a Russian desktop) every text is its source, byte for byte.
//
// A text with numbers or names in it is one template with arguments, %1 to %9, filled after
// the template is translated, so a translation may put them where its language wants them:
//
//     ShownText("RecordSession", "Идёт запись, строк записано: %1").arg(std::to_string(lines))
//
// The context is the part of the program the text belongs to; the translations are kept per
// context. The calls are found by lupdate (its translate alias), so the context and the source
// must be string literals at the call. VANTREL_TEXT marks a literal that is translated later,
// where it is shown (a table of the window's layout, say).
//
// Threads: SetTextTranslator() is called once, before any thread that forms texts starts;
// ShownText() may then be called from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#define VANTREL_TEXT(context, source) source

namespace vantrel {

// Returns the text for `source` (UTF-8) in the interface's language, or `source` itself.
using TextTranslator = std::string (*)(std::string_view context, std::string_view source);

// Installs the translator every ShownText() uses from now on; nullptr: the sources themselves.
void SetTextTranslator(TextTranslator translator);

// A translated template whose arguments are being filled in.
// The k-th arg() fills every occurrence of the k-th lowest marker number (%1 to %9) of the
// template; the filling happens once, in str(), so a value that holds a marker stays as it is.
// Markers left without a value, and a '%' not followed by a digit, stay in the text.
class UiText {
  public:
    explicit UiText(std::string templateText) : m_template(std::move(templateText)) {}
    UiText&& arg(std::string_view value) &&;
    std::string str() const;
    operator std::string() const { return str(); }  // NOLINT(google-explicit-constructor)

  private:
    std::string m_template;
    std::vector<std::string> m_args;
};

// The text of `source` in the interface's language.
UiText ShownText(std::string_view context, std::string_view source);

// `source` looked up in the installed translator's language (for texts kept in a table and
// shown later, marked with VANTREL_TEXT where they are written).
std::string TranslatedText(std::string_view context, std::string_view source);

}  // namespace vantrel
