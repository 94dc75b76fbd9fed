// The window as a keyboard user meets it: the charts' hold keys work wherever the focus is and
// change no setting, Tab reaches both charts, every focusable control shows its focus frame in
// every style this machine has, Ctrl+Q closes and F1 opens the manual.
#include <qcustomplot.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QtTest>
#include <memory>

#include "app/window/chart_overlay.h"
#include "app/window/focus_style.h"
#include "app/window/ostrel.h"
#include "app/window/qt_chart.h"
#include "null_hid_controller.h"
#include "program/program.h"

using namespace vantrel::qt;

namespace {

// Every setting a key could change, as text: the state of each box, edit, drop-down box, spin
// box and button caption of the window.
QStringList SettingsOf(const QWidget& window) {
    QStringList settings;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const QString name = w->objectName() + QLatin1Char('=');
        if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
            settings << name + (box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (const auto* spin = qobject_cast<const QSpinBox*>(w)) {
            settings << name + QString::number(spin->value());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            settings << name + combo->currentText();
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            settings << name + edit->text();
        } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            settings << name + button->text();
        }
    }
    return settings;
}

// The first visible control of the window of the given class that takes the focus from Tab.
template <class T>
QWidget* FirstFocusable(const QWidget& window) {
    for (T* w : window.findChildren<T*>()) {
        if (w->isVisible() && w->parentWidget() == &window && (w->focusPolicy() & Qt::TabFocus)) {
            return w;
        }
    }
    return nullptr;
}

struct Window {
    Window() {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        osc = window.findChild<QCustomPlot*>("QXLogger_OSC");
        strip = window.findChild<QCustomPlot*>("AnalisatorChart");
        QVERIFY(osc && strip);
    }
    vantrel::HeldChart& oscHold() { return window.program().oscilloscope(); }
    vantrel::HeldChart& stripHold() { return window.program().strip(); }
    NullHidController hid;
    TOstrel window{hid};
    QCustomPlot* osc = nullptr;
    QCustomPlot* strip = nullptr;
};

// The window's controls by kind, each the first of its kind.
QList<QWidget*> OneOfEachKind(const QWidget& window) {
    return {FirstFocusable<QCheckBox>(window),
            FirstFocusable<QPushButton>(window),
            FirstFocusable<QLineEdit>(window),
            FirstFocusable<QSpinBox>(window),
            FirstFocusable<QComboBox>(window),
            window.findChild<QCustomPlot*>("QXLogger_OSC"),
            window.findChild<QCustomPlot*>("AnalisatorChart")};
}

}  // namespace

// Takes the URLs the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT

  public:
    QList<QUrl> opened;

  public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class KeyboardTest : public QObject {
    Q_OBJECT

  private slots:
    // Ctrl+Q closes the window from any control; F1 asks the desktop for the manual page.
    void quitAndHelpKeys() {
        Window f;
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("man"), &catcher, "open");
        QWidget* focus = FirstFocusable<QLineEdit>(f.window);
        focus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focus, Qt::Key_F1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("man"));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("man:vantrel(1)"))});
        QVERIFY(f.window.isVisible());
        QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!f.window.isVisible());
    }

    // The menu entries show the keys that hold them.
    void holdEntriesShowTheirKeys() {
        Window f;
        const auto* osc = dynamic_cast<QtChart*>(f.window.controls().QXLogger_OSC);
        const auto* strip = dynamic_cast<QtChart*>(f.window.controls().AnalisatorChart);
        QVERIFY(osc && strip);
        QCOMPARE(osc->overlay()->holdAction()->shortcut(), QKeySequence(Qt::Key_Pause));
        QCOMPARE(strip->overlay()->holdAction()->shortcut(),
                 QKeySequence(Qt::SHIFT | Qt::Key_Pause));
    }

    // Pause holds and releases the oscilloscope, Shift+Pause the strip chart, whichever control
    // has the focus, and no setting of the window changes.
    void holdKeysWorkFromEveryKindOfControl() {
        Window f;
        const QStringList before = SettingsOf(f.window);
        for (QWidget* w : OneOfEachKind(f.window)) {
            QVERIFY(w != nullptr);
            w->setFocus(Qt::TabFocusReason);
            QWidget* focus = QApplication::focusWidget();  // an editable box's line edit
            QVERIFY2(focus == w || w->isAncestorOf(focus), qPrintable(w->objectName()));
            QTest::keyClick(focus, Qt::Key_Pause);
            QVERIFY2(f.oscHold().held(), qPrintable(w->objectName()));
            QVERIFY(!f.stripHold().held());
            QTest::keyClick(focus, Qt::Key_Pause, Qt::ShiftModifier);
            QVERIFY2(f.stripHold().held(), qPrintable(w->objectName()));
            QTest::keyClick(focus, Qt::Key_Pause);
            QTest::keyClick(focus, Qt::Key_Pause, Qt::ShiftModifier);
            QVERIFY(!f.oscHold().held() && !f.stripHold().held());
            QCOMPARE(SettingsOf(f.window), before);
        }
    }

    // Space stays the focused control's key: it ticks a box, and holds a chart only on the chart.
    void spaceIsTheFocusedControlsOwn() {
        Window f;
        auto* box = qobject_cast<QCheckBox*>(FirstFocusable<QCheckBox>(f.window));
        QVERIFY(box);
        const bool ticked = box->isChecked();
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(box->isChecked(), !ticked);
        QVERIFY(!f.oscHold().held());
        f.osc->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.osc, Qt::Key_Space);
        QVERIFY(f.oscHold().held());
    }

    // With a dialog open over the window the keys are the dialog's: nothing is held.
    void holdKeysWaitWhileADialogIsOpen() {
        Window f;
        QDialog dialog(&f.window);
        dialog.setModal(true);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Pause);
        QTest::keyClick(&dialog, Qt::Key_Pause, Qt::ShiftModifier);
        QVERIFY(!f.oscHold().held());
        QVERIFY(!f.stripHold().held());
    }

    // With a chart's context menu open the keys are the menu's: the other chart's key holds
    // nothing, and no setting changes.
    void holdKeysWhileAMenuIsOpen() {
        Window f;
        const QStringList before = SettingsOf(f.window);
        auto* menu = f.osc->findChild<QMenu*>();
        QVERIFY(menu);
        menu->popup(f.osc->mapToGlobal(f.osc->rect().center()));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::keyClick(menu, Qt::Key_Pause, Qt::ShiftModifier);
        QTest::keyClick(menu, Qt::Key_Space);
        QVERIFY(!f.stripHold().held());
        menu->close();
        QCOMPARE(SettingsOf(f.window), before);
    }

    // Tab from the first control reaches both charts before it comes round again.
    void tabReachesBothCharts() {
        Window f;
        QWidget* start = FirstFocusable<QCheckBox>(f.window);
        start->setFocus(Qt::TabFocusReason);
        bool osc = false;
        bool strip = false;
        for (int i = 0; i < 60 && !(osc && strip); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            osc = osc || QApplication::focusWidget() == f.osc;
            strip = strip || QApplication::focusWidget() == f.strip;
        }
        QVERIFY(osc);
        QVERIFY(strip);
    }

    // Each kind of control looks different with the focus than without, in each style, from
    // the start (no Tab pressed yet); a chart shows its frame only while it has the focus.
    void focusFrameShows_data() {
        QTest::addColumn<QString>("style");
        for (const QString& key : QStyleFactory::keys()) {
            QTest::newRow(qPrintable(key)) << key;
        }
    }
    void focusFrameShows() {
        QFETCH(QString, style);
        SetWindowStyle(style);
        Window f;
        for (QWidget* w : OneOfEachKind(f.window)) {
            QVERIFY(w != nullptr);
            // Away from it: a control of another kind, or the other chart.
            QWidget* away = w == f.osc ? static_cast<QWidget*>(f.strip) : f.osc;
            away->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            const QImage without = w->grab().toImage();
            w->setFocus(Qt::MouseFocusReason);
            QCoreApplication::processEvents();
            const QImage with = w->grab().toImage();
            if (qEnvironmentVariableIsSet("KEYBOARD_TEST_SHOTS")) {
                with.save(QStringLiteral("/tmp/kt_%1_%2_with.png").arg(style, w->objectName()));
                without.save(
                    QStringLiteral("/tmp/kt_%1_%2_without.png").arg(style, w->objectName()));
            }
            QVERIFY2(with != without, qPrintable(style + QLatin1Char(' ') + w->objectName()));
        }
        const auto* osc = dynamic_cast<QtChart*>(f.window.controls().QXLogger_OSC);
        f.osc->setFocus(Qt::MouseFocusReason);
        QVERIFY(osc->overlay()->focusFrameVisible());
        f.strip->setFocus(Qt::MouseFocusReason);
        QVERIFY(!osc->overlay()->focusFrameVisible());
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
