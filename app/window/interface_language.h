// The language of the window's texts. The texts are written in Russian (their source) and
// translated to English through Qt's translations (vantrel_en.qm, built by lrelease from
// translations/vantrel_en.ts): Russian for a Russian interface language, the source texts where
// no language is asked for (the C and POSIX locales, where Qt programs show their own texts),
// English for every other. The interface language is Qt's: QLocale::uiLanguages(), which
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG decide; `--lang ru|en` overrides it. Numbers keep the
// locale's decimal separator in every language, and record files are the same in all.
//
// Threads: everything here runs on the application's thread, before the window is built.
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <optional>

class QCoreApplication;

Q_DECLARE_LOGGING_CATEGORY(vantrelTranslation)

namespace vantrel::qt {

enum class InterfaceLanguage { Russian, English };

// The language `--lang` names ("ru" or "en", any case), or nothing for any other word.
std::optional<InterfaceLanguage> LanguageNamed(const QString& name);

// The language for an interface language list (QLocale::uiLanguages(), the preferred first).
InterfaceLanguage LanguageFor(const QStringList& uiLanguages);

// Where the built translations are looked for: beside the installed program
// (<prefix>/share/vantrel/translations) and then in the build tree the program was built in.
QStringList TranslationFolders();

// Installs the translations of `language` into the application and hands the plain layers'
// texts (vantrel::ShownText) to QCoreApplication::translate. Russian installs nothing. When the
// translation file is missing or cannot be read, the window stays in the Russian source texts,
// which is said once under "vantrel.translation"; returns whether the language was installed.
bool InstallInterfaceLanguage(QCoreApplication& app, InterfaceLanguage language,
                              const QStringList& folders = TranslationFolders());

// The window's text of a source text kept in the window's layout table (context "Window").
QString WindowText(std::string_view source);

}  // namespace vantrel::qt
