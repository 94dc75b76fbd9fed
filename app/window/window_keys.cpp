#include "app/window/window_keys.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeySequence>
#include <QUrl>
#include <QWidget>

namespace vantrel::qt {

QStringList ReadmeCandidates() {
    // The package installs no README: only the checkout's, for a program of its build tree.
    return {QStringLiteral(VANTREL_SOURCE_DIR "/README.md")};
}

namespace {

// The manual page, else the first README there is; nothing when neither opens.
void OpenManual() {
    if (QDesktopServices::openUrl(QUrl(QStringLiteral("man:vantrel(1)")))) {
        return;
    }
    for (const QString& readme : ReadmeCandidates()) {
        if (QFileInfo(readme).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(readme))) {
            return;
        }
    }
}

}  // namespace

void AddWindowKeys(QWidget& window) {
    auto* quit = new QAction(&window);
    quit->setObjectName(QStringLiteral("QuitKey"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(quit, &QAction::triggered, &window, &QWidget::close);
    window.addAction(quit);

    auto* help = new QAction(&window);
    help->setObjectName(QStringLiteral("HelpKey"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(help, &QAction::triggered, &window, [] { OpenManual(); });
    window.addAction(help);
}

}  // namespace vantrel::qt
