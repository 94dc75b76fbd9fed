/*
 * Settles the interface language and connects text lookups to Qt's translations. LanguageNamed and
 * LanguageFor only choose a language; InstallInterfaceLanguage acts on the choice. The state lies
 * outside this code: a QTranslator owned by the application and found again by its object name,
 * and the translator function handed to the text layer. WindowText returns a finished string, so a
 * text fetched before installation does not change afterwards.
 */
#include "app/window/interface_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include <string>

#include "texts/ui_text.h"

Q_LOGGING_CATEGORY(vantrelTranslation, "vantrel.translation", QtWarningMsg)

namespace vantrel::qt {

namespace {

std::string translateThroughQt(std::string_view context, std::string_view source) {
    // QCoreApplication::translate wants terminated texts.
    const std::string c(context);
    const std::string s(source);
    return QCoreApplication::translate(c.c_str(), s.c_str()).toStdString();
}

}  // namespace

std::optional<InterfaceLanguage> LanguageNamed(const QString& name) {
    const QString word = name.toLower();
    if (word == QLatin1String("ru")) {
        return InterfaceLanguage::Russian;
    }
    if (word == QLatin1String("en")) {
        return InterfaceLanguage::English;
    }
    return std::nullopt;
}

// Only the first entry counts: {"en-US", "ru-RU"} gives English, "ru-RU" matches by its prefix,
// and an empty list is taken as "C" and so gives Russian.
InterfaceLanguage LanguageFor(const QStringList& uiLanguages) {
    const QString first = uiLanguages.isEmpty() ? QStringLiteral("C") : uiLanguages.first();
    if (first == QLatin1String("C") || first == QLatin1String("POSIX") ||
        first.startsWith(QLatin1String("ru"), Qt::CaseInsensitive)) {
        return InterfaceLanguage::Russian;
    }
    return InterfaceLanguage::English;
}

QStringList TranslationFolders() {
    // Needs a living QCoreApplication, since the path starts from the executable's folder; the
    // ".." is resolved later by cleanPath.
    QStringList folders{QCoreApplication::applicationDirPath() +
                        QStringLiteral("/../share/vantrel/translations")};
#ifdef VANTREL_BUILD_TRANSLATIONS
    folders << QStringLiteral(VANTREL_BUILD_TRANSLATIONS);
#endif
    return folders;
}

bool InstallInterfaceLanguage(QCoreApplication& app, InterfaceLanguage language,
                              const QStringList& folders) {
    // A language chosen before (a test that tries both) is taken back first.
    SetTextTranslator(nullptr);
    // Destroying a QTranslator also removes it from the application; on a first call there is
    // none, and deleting null does nothing.
    delete app.findChild<QTranslator*>(QStringLiteral("vantrel_en"), Qt::FindDirectChildrenOnly);
    if (language == InterfaceLanguage::Russian) {
        return true;
    }
    auto translator = std::make_unique<QTranslator>(&app);
    translator->setObjectName(QStringLiteral("vantrel_en"));
    for (const QString& folder : folders) {
        // A file that loads but holds no translations counts as missing, and the next folder is
        // tried.
        if (translator->load(QStringLiteral("vantrel_en"), QDir::cleanPath(folder)) &&
            !translator->isEmpty()) {
            // The application is already the translator's parent and deletes it from here on; if
            // no folder serves, the unique_ptr does.
            QCoreApplication::installTranslator(translator.release());
            SetTextTranslator(&translateThroughQt);
            return true;
        }
    }
    qCWarning(vantrelTranslation).noquote()
        << "no readable English translation (vantrel_en.qm) in"
        << folders.join(QStringLiteral(", ")) << "- the window shows its Russian texts";
    return false;
}

QString WindowText(std::string_view source) {
    return QString::fromStdString(TranslatedText("Window", source));
}

}  // namespace vantrel::qt
