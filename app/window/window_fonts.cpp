#include "app/window/window_fonts.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace vantrel::qt {

void installFontSubstitutes() {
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

}  // namespace vantrel::qt
