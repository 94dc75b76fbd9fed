// What the desktop sees of the program and what the window says in Qt's own words: the exact
// title, the icon, the desktop file name and the entry's window class, Qt's translations for the
// user's locale, and the record label's hint.
//
// Run once in a Russian locale (VANTREL_EXPECT_QT_LANGUAGE=ru) and once in the C locale
// (VANTREL_EXPECT_QT_LANGUAGE empty); VANTREL_DESKTOP_ENTRY names the packaged desktop entry.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <memory>

#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
#include "null_hid_controller.h"

namespace {

VantrelApplication& app() {
    return *qobject_cast<VantrelApplication*>(QCoreApplication::instance());
}

// The value of `key` in the [Desktop Entry] group of a desktop file.
QString desktopEntryValue(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(key + QLatin1Char('='))) {
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

}  // namespace

class IdentityTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { m_window = std::make_unique<TOstrel>(m_hid); }
    void cleanup() { m_window.reset(); }

    // Qt has the window manager show the title followed by " — " and the display name unless
    // the title already ends with the display name.
    void titleIsExactlyTheCaption() {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Vantrel v1.2.2"));
        QVERIFY2(m_window->windowTitle().endsWith(QGuiApplication::applicationDisplayName()),
                 qPrintable(QGuiApplication::applicationDisplayName()));
    }

    // Set once the first window has painted (drawing it would delay the window's start).
    void windowHasTheProjectIconOnceItPainted() {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(!m_window->windowIcon().isNull());
        const QIcon icon = m_window->windowIcon();
        QVERIFY(icon.availableSizes().contains(QSize(48, 48)));
        QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
        // Drawn, not empty: the middle of the icon is opaque.
        const QImage image = icon.pixmap(QSize(48, 48)).toImage();
        QVERIFY(image.pixelColor(24, 24).alpha() > 0);
    }

    // The desktop ties the window to its entry by the desktop file name (Wayland, and the
    // _GTK_APPLICATION_ID of X11) and by the window class the entry's StartupWMClass names.
    void tiedToTheDesktopEntry() {
        const QString entry = qEnvironmentVariable("VANTREL_DESKTOP_ENTRY");
        QVERIFY(QFileInfo::exists(entry));
        QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"),
                 QFileInfo(entry).fileName());
        QCOMPARE(desktopEntryValue(entry, QStringLiteral("StartupWMClass")),
                 QCoreApplication::applicationName());
        QCOMPARE(desktopEntryValue(entry, QStringLiteral("Icon")),
                 QGuiApplication::desktopFileName());
    }

    void qtTextsInTheUsersLanguage() {
        const QString language = qEnvironmentVariable("VANTREL_EXPECT_QT_LANGUAGE");
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        auto* edit = m_window->findChild<QLineEdit*>(QStringLiteral("QXLogger_LevelEdit_CH1"));
        QVERIFY(edit);
        std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        QVERIFY(!menu->actions().isEmpty());
        const QString undo = menu->actions().first()->text();
        if (language.isEmpty()) {
            QVERIFY2(app().qtTranslation().isEmpty(), qPrintable(app().qtTranslation()));
            QCOMPARE(cancel, QStringLiteral("Cancel"));
            QVERIFY(undo.startsWith(QStringLiteral("&Undo")));
        } else {
            QVERIFY2(QFileInfo(app().qtTranslation())
                         .fileName()
                         .startsWith(QStringLiteral("qt_") + language),
                     qPrintable(app().qtTranslation()));
            QCOMPARE(cancel, QStringLiteral("Отмена"));
            QVERIFY2(!undo.contains(QStringLiteral("Undo")), qPrintable(undo));
        }
    }

    // The record label's hint: the layout's line, then the file's full path and the state.
    void recordLabelHintTellsPathAndState() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        m_window.reset();
        m_window = std::make_unique<TOstrel>(m_hid, nullptr, dir.path().toStdString());
        auto* label = m_window->findChild<QLabel*>(QStringLiteral("QXFrequencyMeter_FileName"));
        auto* button =
            m_window->findChild<QPushButton*>(QStringLiteral("QXFrequencyMeter_StartStop"));
        QVERIFY(label && button);
        QCOMPARE(label->toolTip(), QStringLiteral("Название конечного файла"));
        button->click();
        const QStringList lines = label->toolTip().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Название конечного файла"));
        QCOMPARE(lines[1], QDir(dir.path()).filePath(label->text()));
        QVERIFY(QFileInfo::exists(lines[1]));
        // No meter is plugged in: the session says it gets nothing from it.
        QCOMPARE(lines[2], QStringLiteral("Идёт запись, строк записано: 0, нет данных от прибора"));
        button->click();
        QCOMPARE(label->toolTip().split(QLatin1Char('\n')).value(2),
                 QStringLiteral("Запись остановлена, строк записано: 0"));
    }

    // A language chosen on the command line takes Qt's own texts along, whatever the desktop's
    // (run in a Russian and in the C locale). Last: it changes the application's translators.
    void aChosenLanguageTakesQtsOwnTextsAlong() {
        const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
        VantrelOptions russian;
        russian.language = vantrel::qt::InterfaceLanguage::Russian;
        UseInterfaceLanguage(app(), russian);
        QCOMPARE(cancel(), QStringLiteral("Отмена"));
        VantrelOptions english;
        english.language = vantrel::qt::InterfaceLanguage::English;
        UseInterfaceLanguage(app(), english);
        QCOMPARE(cancel(), QStringLiteral("Cancel"));
        QVERIFY2(!QFileInfo(app().qtTranslation()).fileName().startsWith(QStringLiteral("qt_ru")),
                 qPrintable(app().qtTranslation()));
        // Back to the desktop's languages for what may run after.
        UseInterfaceLanguage(app(), VantrelOptions{});
        app().useQtTexts(QLocale());
        QCOMPARE(cancel() == QStringLiteral("Отмена"),
                 qEnvironmentVariable("VANTREL_EXPECT_QT_LANGUAGE") == QStringLiteral("ru"));
    }

  private:
    NullHidController m_hid;
    std::unique_ptr<TOstrel> m_window;
};

int main(int argc, char** argv) {
    VantrelApplication application(argc, argv);
    IdentityTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "identity_test.moc"
