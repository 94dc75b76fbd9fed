#include "app/window/window_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <mutex>

namespace vantrel::qt {

void InstallFontSubstitutes() {
    const auto add = [](const QString& family, const QStringList& substitutes) {
        for (const QString& s : substitutes) {
            if (!QFont::substitutes(family).contains(s)) {
                QFont::insertSubstitution(family, s);
            }
        }
    };
    // Liberation Sans has the widths of the narrow sans serif the layout was drawn with; DejaVu
    // Sans is wider but present almost everywhere.
    add(QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // Liberation Serif is made to the metrics of the readouts' serif font.
    add(QStringLiteral("Times New Roman"),
        {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
}

QString InstalledFamily(const QString& family) {
    static std::mutex mutex;
    static QHash<QString, QString> known;
    std::lock_guard lock(mutex);
    if (const auto it = known.constFind(family); it != known.constEnd()) {
        return *it;
    }
    // Qt keeps substitutes in lower case: the answer is the font database's own spelling.
    const QStringList installed = QFontDatabase::families();
    const auto spelled = [&installed](const QString& name) {
        const auto it = std::find_if(installed.begin(), installed.end(), [&name](const QString& f) {
            return f.compare(name, Qt::CaseInsensitive) == 0;
        });
        return it == installed.end() ? QString() : *it;
    };
    QString drawnWith = spelled(family);
    const QStringList substitutes = QFont::substitutes(family);
    for (auto it = substitutes.begin(); drawnWith.isEmpty() && it != substitutes.end(); ++it) {
        drawnWith = spelled(*it);
    }
    if (drawnWith.isEmpty()) {
        drawnWith = family;
    }
    known.insert(family, drawnWith);
    return drawnWith;
}

}  // namespace vantrel::qt
