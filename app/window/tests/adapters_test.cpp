// The event rules of the Qt control adapters, driven both by the program (the adapter's setters)
// and by the user (key and mouse events on the widgets).
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStringListModel>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "app/window/qt_controls.h"

using namespace vantrel;
using namespace vantrel::qt;

namespace {

// Counts how often a handler was raised and what the control showed each time.
struct Raised {
    int count = 0;
    std::vector<std::string> seen;
};

std::vector<std::string> frequencyTexts(int n) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        items.push_back(std::to_string(i) + ",00E+3");
    }
    return items;
}

// Types text as the keyboard does, one key press per character; QTest's key clicks take only
// Latin letters.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

}  // namespace

class AdaptersTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(400, 300);
        m_parent->show();
    }
    void cleanup() { m_parent.reset(); }

    // --- check box ---

    void checkBoxRaisesClickOnceForEveryChangeOfState() {
        auto* widget = new QCheckBox("CH1", m_parent.get());
        widget->setGeometry(10, 10, 60, 17);
        widget->show();
        QtCheckBox box(widget);
        Raised raised;
        box.onClick([&] {
            ++raised.count;
            raised.seen.emplace_back(box.checked() ? "on" : "off");
        });

        box.setChecked(true);   // the program's change
        box.setChecked(true);   // unchanged: nothing
        box.setChecked(false);  // changed back
        QCOMPARE(raised.count, 2);
        QCOMPARE(raised.seen, (std::vector<std::string>{"on", "off"}));

        QTest::mouseClick(widget, Qt::LeftButton);  // the user's click
        QCOMPARE(raised.count, 3);
        QVERIFY(box.checked());
        QCOMPARE(raised.seen.back(), std::string("on"));
    }

    // A handler that sets the box again (as the mode answer does) sees no second click.
    void checkBoxSetFromItsOwnHandlerRaisesNoLoop() {
        auto* widget = new QCheckBox("10bit", m_parent.get());
        QtCheckBox box(widget);
        int clicks = 0;
        box.onClick([&] {
            ++clicks;
            box.setChecked(true);
        });
        box.setChecked(true);
        QCOMPARE(clicks, 1);
    }

    // --- edit ---

    void editRaisesChangeForTypingAndForADifferentText() {
        auto* widget = new QLineEdit(m_parent.get());
        QtEdit edit(widget, colors::Black);
        Raised raised;
        edit.onChange([&] {
            ++raised.count;
            raised.seen.push_back(edit.text());
        });

        edit.setText("5,0");
        edit.setText("5,0");  // the same text: nothing
        QCOMPARE(raised.count, 1);

        widget->clear();  // raises once, for the empty text
        QTest::keyClicks(widget, "3,5");
        QCOMPARE(raised.seen, (std::vector<std::string>{"5,0", "", "3", "3,", "3,5"}));
    }

    void editShowsAnInvalidTextInRedAndGoesBackToItsColour() {
        auto* widget = new QLineEdit(m_parent.get());
        QtEdit edit(widget, colors::White);
        QCOMPARE(widget->palette().color(QPalette::Text), QColor(255, 255, 255));
        edit.setTextInvalid(true);
        QVERIFY(edit.textInvalid());
        QCOMPARE(widget->palette().color(QPalette::Text), QColor(255, 0, 0));
        edit.setTextInvalid(false);
        QVERIFY(!edit.textInvalid());
        QCOMPARE(widget->palette().color(QPalette::Text), QColor(255, 255, 255));
    }

    // --- drop-down box ---

    void comboFillsALongListWithoutEventsAndWithoutSelection() {
        auto* widget = new QComboBox(m_parent.get());
        QtComboBox box(widget);
        box.initText("0 Hz");
        int changes = 0;
        box.onChange([&] { ++changes; });

        box.setItems(frequencyTexts(1088));
        QCOMPARE(box.itemCount(), 1088);
        QCOMPARE(box.itemIndex(), -1);
        QCOMPARE(box.text(), std::string("0 Hz"));

        box.setItemIndex(0);
        QCOMPARE(box.itemIndex(), 0);
        QCOMPARE(box.text(), std::string("0,00E+3"));
        box.setItemIndex(1087);
        QCOMPARE(box.text(), std::string("1087,00E+3"));
        QCOMPARE(changes, 0);  // nothing the program does raises the change
    }

    // A new list replaces the old one whole: the text stays, nothing is selected, nothing is
    // raised, and the new items are the ones chosen and found.
    void comboTakesANewListKeepingItsTextAndSelectingNothing() {
        auto* widget = new QComboBox(m_parent.get());
        QtComboBox box(widget);
        box.setItems(frequencyTexts(1088));
        box.setItemIndex(5);
        int changes = 0;
        box.onChange([&] { ++changes; });

        box.setItems({"генератор", "ПК", "5,00E+3"});
        QCOMPARE(box.itemCount(), 3);
        QCOMPARE(box.itemIndex(), -1);
        QCOMPARE(box.text(), std::string("5,00E+3"));
        QCOMPARE(widget->itemText(1), QStringLiteral("ПК"));
        box.setItemIndex(2);
        QCOMPARE(box.itemIndex(), 2);
        box.setItems({});
        QCOMPARE(box.itemCount(), 0);
        QCOMPARE(box.itemIndex(), -1);
        QCOMPARE(box.text(), std::string("5,00E+3"));
        QCOMPARE(changes, 0);
    }

    void comboSetItemIndexOutsideTheListSelectsNothingAndKeepsTheText() {
        auto* widget = new QComboBox(m_parent.get());
        QtComboBox box(widget);
        box.setItems({"генератор", "ПК"});
        box.setItemIndex(1);
        box.setItemIndex(2);
        QCOMPARE(box.itemIndex(), -1);
        QCOMPARE(box.text(), std::string("ПК"));
    }

    void comboRaisesChangeForTheUsersChoice() {
        auto* widget = new QComboBox(m_parent.get());
        QtComboBox box(widget);
        box.setItems({"генератор", "ПК"});
        box.setItemIndex(0);
        Raised raised;
        box.onChange([&] {
            ++raised.count;
            raised.seen.push_back(std::to_string(box.itemIndex()) + " " + box.text());
        });
        QTest::keyClick(widget, Qt::Key_Down);  // the keyboard's choice of the next item
        QCOMPARE(raised.seen, (std::vector<std::string>{"1 ПК"}));
    }

    // Typing raises the change at every keystroke; the index is that of the item with exactly
    // the typed text, or -1. Confirming an item's text does not raise the change a second time,
    // and typed text never joins the list.
    void comboRaisesChangeForTyping() {
        auto* widget = new QComboBox(m_parent.get());
        QtComboBox box(widget);
        box.setItems({"генератор", "ПК"});
        box.setItemIndex(0);
        Raised raised;
        box.onChange([&] {
            ++raised.count;
            raised.seen.push_back(std::to_string(box.itemIndex()) + " " + box.text());
        });
        widget->lineEdit()->selectAll();
        typeText(widget->lineEdit(), QStringLiteral("ПК"));
        QCOMPARE(raised.seen, (std::vector<std::string>{"-1 П", "1 ПК"}));
        QTest::keyClick(widget->lineEdit(), Qt::Key_Return);
        QCOMPARE(raised.count, 2);
        QCOMPARE(box.itemIndex(), 1);

        QTest::keyClicks(widget->lineEdit(), QStringLiteral("x"));
        QCOMPARE(raised.seen.back(), std::string("-1 ПКx"));
        QTest::keyClick(widget->lineEdit(), Qt::Key_Return);
        QCOMPARE(box.itemCount(), 2);
        QCOMPARE(box.itemIndex(), -1);

        box.setItemIndex(0);  // the program's selection ends the typed state
        QCOMPARE(box.itemIndex(), 0);
        QCOMPARE(box.text(), std::string("генератор"));
        QCOMPARE(raised.count, 3);
    }

    // Enter after a text that is no item's raises the text-entered handler once; after an item's
    // text it is a choice (the change handler), and leaving the box later raises nothing more.
    void comboRaisesTextEnteredForATypedTextThatIsNoItem() {
        auto* widget = new QComboBox(m_parent.get());
        QtComboBox box(widget);
        box.setItems(frequencyTexts(3));
        box.setItemIndex(0);
        int changes = 0;
        std::vector<std::string> entered;
        box.onChange([&] { ++changes; });
        box.onTextEntered([&] { entered.push_back(box.text()); });

        widget->lineEdit()->selectAll();
        typeText(widget->lineEdit(), QStringLiteral("1000"));
        QCOMPARE(changes, 4);
        QVERIFY(entered.empty());
        // Qt hands the Enter key to the line edit twice (its own and the box's key handling).
        QTest::keyClick(widget->lineEdit(), Qt::Key_Return);
        QCOMPARE(entered, (std::vector<std::string>{"1000"}));
        box.setItemIndex(1);  // what the handler does with a good text
        widget->clearFocus();
        QCOMPARE(entered.size(), std::size_t{1});

        widget->lineEdit()->selectAll();
        typeText(widget->lineEdit(), QStringLiteral("2,00E+3"));
        const int typed = changes;
        QTest::keyClick(widget->lineEdit(), Qt::Key_Return);
        QCOMPARE(entered.size(), std::size_t{1});
        QCOMPARE(box.itemIndex(), 2);
        QCOMPARE(changes, typed);  // the typing already showed that state
    }

    // The box is editable as setEditable(true) makes it, less the completer the box drops: the
    // same line edit colours, item painter, scroll bar and mouse tracking, and the same list
    // popup when it opens, in each of the styles this machine has (Fusion, the program's, gives
    // a box that is not editable a menu-like popup, and an editable one a plain list).
    void comboIsEditableAsSetEditableMakesItWithNoCompleter_data() {
        QTest::addColumn<QString>("styleName");
        for (const QString& name : QStyleFactory::keys()) {
            QTest::newRow(name.toUtf8().constData()) << name;
        }
    }
    void comboIsEditableAsSetEditableMakesItWithNoCompleter() {
        QFETCH(QString, styleName);
        const QString previousStyle = QApplication::style()->name();
        QApplication::setStyle(QStyleFactory::create(styleName));
        const auto restoreStyle =
            qScopeGuard([&] { QApplication::setStyle(QStyleFactory::create(previousStyle)); });
        QStringList items;
        for (const std::string& item : frequencyTexts(40)) {
            items.push_back(QString::fromStdString(item));
        }

        auto* twin = new QComboBox(m_parent.get());
        twin->setGeometry(10, 10, 120, 22);
        twin->setModel(new QStringListModel(items, twin));
        twin->setEditable(true);
        twin->setCompleter(nullptr);
        auto* widget = new QComboBox(m_parent.get());
        widget->setGeometry(10, 40, 120, 22);
        QtComboBox box(widget);
        box.setItems(frequencyTexts(40));

        QVERIFY(widget->isEditable());
        QCOMPARE(widget->completer(), nullptr);
        QCOMPARE(widget->lineEdit()->palette(), twin->lineEdit()->palette());
        QCOMPARE(widget->lineEdit()->hasFrame(), twin->lineEdit()->hasFrame());
        QCOMPARE(widget->focusPolicy(), twin->focusPolicy());
        QCOMPARE(widget->itemDelegate()->metaObject()->className(),
                 twin->itemDelegate()->metaObject()->className());
        QCOMPARE(widget->view()->verticalScrollBarPolicy(),
                 twin->view()->verticalScrollBarPolicy());
        QCOMPARE(widget->view()->hasMouseTracking(), twin->view()->hasMouseTracking());

        const auto popupOf = [](QComboBox* combo) {
            combo->showPopup();
            QWidget* popup = combo->view()->window();
            QStringList shown;
            for (const QWidget* child : popup->findChildren<QWidget*>()) {
                if (child->isVisible()) {
                    shown.push_back(QString::fromLatin1(child->metaObject()->className()) +
                                    QLatin1Char(' ') + QString::number(child->geometry().width()) +
                                    QLatin1Char('x') + QString::number(child->geometry().height()));
                }
            }
            const QSize size = popup->size();
            combo->hidePopup();
            return std::make_pair(size, shown);
        };
        const auto popup = popupOf(widget);
        QVERIFY(!popup.second.isEmpty());
        QCOMPARE(popup, popupOf(twin));
    }

    // A window's box makes its list popup only when it is first asked for, and then with the
    // settings a box prepared at once has: the same popup, the same size hint.
    void windowComboMakesItsPopupWhenFirstAskedFor_data() {
        QTest::addColumn<QString>("firstAsk");
        QTest::newRow("shown") << QStringLiteral("showPopup");
        QTest::newRow("size hint") << QStringLiteral("sizeHint");
        QTest::newRow("minimum size hint") << QStringLiteral("minimumSizeHint");
    }
    void windowComboMakesItsPopupWhenFirstAskedFor() {
        QFETCH(QString, firstAsk);
        auto* eager = new QComboBox(m_parent.get());
        eager->setGeometry(10, 10, 120, 22);
        QtComboBox eagerBox(eager);
        eagerBox.setItems(frequencyTexts(1088));
        auto* widget = new WindowComboBox(m_parent.get());
        widget->setGeometry(10, 40, 120, 22);
        QtComboBox box(widget);
        box.setItems(frequencyTexts(1088));
        box.setItemIndex(3);
        QCOMPARE(widget->findChild<QAbstractItemView*>(), nullptr);

        if (firstAsk == QStringLiteral("showPopup")) {
            widget->showPopup();
            QVERIFY(widget->view()->isVisible());
            QCOMPARE(widget->view()->currentIndex().row(), 3);
            widget->hidePopup();
        } else if (firstAsk == QStringLiteral("sizeHint")) {
            QCOMPARE(widget->sizeHint(), eager->sizeHint());
        } else {
            QCOMPARE(widget->minimumSizeHint(), eager->minimumSizeHint());
        }
        QCOMPARE(widget->sizeAdjustPolicy(), eager->sizeAdjustPolicy());
        auto* list = qobject_cast<QListView*>(widget->view());
        QVERIFY(list != nullptr);
        QVERIFY(list->uniformItemSizes());
        QCOMPARE(widget->view()->model(), widget->model());
        QCOMPARE(widget->sizeHint(), eager->sizeHint());
        eager->showPopup();
        widget->showPopup();
        QCOMPARE(widget->view()->window()->size(), eager->view()->window()->size());
        widget->hidePopup();
        eager->hidePopup();
    }

    void comboShowsAnInvalidTextInRed() {
        auto* widget = new QComboBox(m_parent.get());
        QtComboBox box(widget);
        const QColor normal = widget->lineEdit()->palette().color(QPalette::Text);
        box.setTextInvalid(true);
        QVERIFY(box.textInvalid());
        QCOMPARE(widget->lineEdit()->palette().color(QPalette::Text), QColor(255, 0, 0));
        box.setTextInvalid(false);
        QCOMPARE(widget->lineEdit()->palette().color(QPalette::Text), normal);
    }

    // --- spin box ---

    void spinBoxRaisesChangeForADifferentValueOnly() {
        auto* widget = new QSpinBox(m_parent.get());
        QtSpinBox spin(widget, 10, 1000, 50);
        QCOMPARE(spin.value(), 50);
        int changes = 0;
        spin.onChange([&] { ++changes; });
        spin.setValue(50);
        QCOMPARE(changes, 0);
        spin.setValue(200);
        QCOMPARE(changes, 1);
        spin.setValue(5000);  // held within the range
        QCOMPARE(spin.value(), 1000);
        QCOMPARE(changes, 2);
    }

    // While the typed number is not yet within the range the box keeps its last value and
    // raises nothing; a typed number within the range raises the change at once; typing that
    // ends outside the range moves the value to the nearest bound.
    void spinBoxNeverReportsATransientValueOutsideItsRange() {
        auto* widget = new QSpinBox(m_parent.get());
        QtSpinBox spin(widget, 3, 100, 10);
        std::vector<int> seen;
        spin.onChange([&] { seen.push_back(spin.value()); });

        widget->selectAll();
        QTest::keyClicks(widget, "1");
        QCOMPARE(spin.value(), 10);
        QVERIFY(seen.empty());
        QTest::keyClicks(widget, "5");
        QCOMPARE(seen, (std::vector<int>{15}));

        widget->selectAll();
        QTest::keyClicks(widget, "2");
        QCOMPARE(spin.value(), 15);
        QTest::keyClick(widget, Qt::Key_Return);
        QCOMPARE(spin.value(), 3);
        QCOMPARE(seen, (std::vector<int>{15, 3}));
    }

    void spinBoxLoweredMaximumTakesTheValueAlong() {
        auto* widget = new QSpinBox(m_parent.get());
        QtSpinBox spin(widget, 3, 200, 150);
        int changes = 0;
        spin.onChange([&] { ++changes; });
        spin.setMaximum(100);
        QCOMPARE(spin.maximum(), 100);
        QCOMPARE(spin.value(), 100);
        QCOMPARE(changes, 1);
    }

    // --- label ---

    void labelGrowsWithItsCaptionButNotBelowItsLayoutSize() {
        auto* widget = new QLabel("noname", m_parent.get());
        QtLabel label(widget, QSize(0, 0), colors::Black);
        const QString longName = QStringLiteral("v2012_09_15_17_25_46.txt");
        label.setCaption(longName.toStdString());
        QVERIFY(widget->width() >= widget->fontMetrics().horizontalAdvance(longName));

        auto* sized = new QLabel("0 Гц", m_parent.get());
        QtLabel minimum(sized, QSize(108, 23), colors::Red);
        minimum.setCaption("1");
        QCOMPARE(sized->size(), QSize(108, 23));
    }

    // A label's size from one layout of its text is the size Qt's own hint gives, for the
    // window's kinds of text and fonts: one line, none, several, Cyrillic, an ampersand, edge
    // spaces, a right-aligned text, in the window's regular, bold italic and serif readout fonts.
    void labelSizeFromOneLayoutIsTheSizeHint_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("right");
        const QList<QString> texts{QString(),
                                   QStringLiteral("U"),
                                   QStringLiteral("7,5315 В"),
                                   QStringLiteral("Частота, Гц"),
                                   QStringLiteral("два\nстроки"),
                                   QStringLiteral("A&B && C"),
                                   QStringLiteral("  12 345  ")};
        struct Font {
            const char* name;
            const char* family;
            int pixels;
            bool bold, italic;
        };
        const Font fonts[] = {{"regular", "Liberation Sans", 11, false, false},
                              {"bold italic", "Liberation Sans", 15, true, true},
                              {"readout", "Liberation Serif", 20, true, false}};
        for (const Font& f : fonts) {
            for (int i = 0; i < texts.size(); ++i) {
                for (const bool right : {false, true}) {
                    QTest::addRow("%s, text %d%s", f.name, i, right ? ", right" : "")
                        << texts[i] << QString::fromLatin1(f.family) << f.pixels << f.bold
                        << f.italic << right;
                }
            }
        }
    }
    void labelSizeFromOneLayoutIsTheSizeHint() {
        QFETCH(QString, text);
        QFETCH(QString, family);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, right);
        QFont font(family);
        font.setPixelSize(pixels);
        font.setBold(bold);
        font.setItalic(italic);
        auto* measured = new QLabel(text, m_parent.get());
        measured->setTextFormat(Qt::PlainText);
        measured->setFont(font);
        measured->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        auto* hinted = new QLabel(text, m_parent.get());
        hinted->setTextFormat(Qt::PlainText);
        hinted->setFont(font);
        hinted->setAlignment(measured->alignment());
        QCOMPARE(PlainTextSize(measured), hinted->sizeHint());
    }

    void labelColourIsSetAndResetToItsLayoutColour() {
        auto* widget = new QLabel("Частотомер", m_parent.get());
        QtLabel label(widget, QSize(0, 0), colors::Red);
        QCOMPARE(label.fontColor(), colors::Red);
        label.setFontColor(colors::Green);
        QCOMPARE(label.fontColor(), colors::Green);
        QCOMPARE(widget->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        label.resetFontColor();
        QCOMPARE(widget->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }

    // A hint source: the tooltip is asked of it when set, when the platform is about to show
    // the tooltip and when hint() reads it; setHint() replaces it. An adapter gone before its
    // label leaves the label's tooltip as it was.
    void labelHintSourceIsAskedWhenTheHintIsShownOrRead() {
        auto* widget = new QLabel("v15092012172546.csv", m_parent.get());
        int lines = 0;
        {
            QtLabel label(widget, QSize(0, 0), colors::Green);
            label.setHintSource([&] { return "строк записано: " + std::to_string(lines); });
            QCOMPARE(widget->toolTip(), QStringLiteral("строк записано: 0"));
            lines = 7;
            QCOMPARE(widget->toolTip(), QStringLiteral("строк записано: 0"));  // not yet asked
            QHelpEvent shown(QEvent::ToolTip, QPoint(1, 1), widget->mapToGlobal(QPoint(1, 1)));
            QCoreApplication::sendEvent(widget, &shown);
            QCOMPARE(widget->toolTip(), QStringLiteral("строк записано: 7"));
            lines = 9;
            QCOMPARE(label.hint(), std::string("строк записано: 9"));
            QCOMPARE(widget->toolTip(), QStringLiteral("строк записано: 9"));
            label.setHint("fixed");
            lines = 11;
            QCoreApplication::sendEvent(widget, &shown);
            QCOMPARE(label.hint(), std::string("fixed"));
            label.setHintSource([&] { return std::to_string(lines); });
        }
        lines = 12;
        QHelpEvent shown(QEvent::ToolTip, QPoint(1, 1), widget->mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(widget, &shown);
        QCOMPARE(widget->toolTip(), QStringLiteral("11"));
    }

    // The dark phase of a blink draws the text in the panel's colour; the shown phase in the
    // label's own colour, also one set while blanked.
    void labelBlinksBetweenItsColourAndThePanelBackground() {
        QPalette panel = m_parent->palette();
        panel.setColor(QPalette::Window, QColor(227, 227, 227));
        m_parent->setPalette(panel);
        auto* widget = new QLabel("V1 = 1.675 В", m_parent.get());
        QtLabel label(widget, QSize(0, 0), colors::Red);
        const QColor background = widget->palette().color(widget->backgroundRole());
        QCOMPARE(background, QColor(227, 227, 227));
        label.setTextBlanked(true);
        QCOMPARE(widget->palette().color(QPalette::WindowText), background);
        QCOMPARE(widget->text(), QStringLiteral("V1 = 1.675 В"));
        label.setFontColor(colors::Lime);
        QCOMPARE(widget->palette().color(QPalette::WindowText), background);
        label.setTextBlanked(false);
        QCOMPARE(widget->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        QCOMPARE(label.fontColor(), colors::Lime);
    }

    // --- button ---

    void buttonRaisesClickForTheUsersClickOnly() {
        auto* widget = new QPushButton("NA", m_parent.get());
        widget->setGeometry(10, 10, 30, 20);
        widget->show();
        QtButton button(widget);
        int clicks = 0;
        button.onClick([&] { ++clicks; });
        button.setCaption(">");
        QCOMPARE(clicks, 0);
        QCOMPARE(button.caption(), std::string(">"));
        QTest::mouseClick(widget, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // --- timer ---

    void timerFollowsEnabledAndInterval() {
        QtTimer timer("BeepTimer", 1000, true);
        QVERIFY(timer.ticks().isActive());
        timer.setInterval(200);
        QCOMPARE(timer.interval(), 200);
        QCOMPARE(timer.ticks().interval(), 200);
        timer.setEnabled(false);
        QVERIFY(!timer.ticks().isActive());
        timer.setInterval(50);  // a disabled timer stays stopped
        QVERIFY(!timer.ticks().isActive());
        timer.setEnabled(true);
        QVERIFY(timer.ticks().isActive());
    }

    // An interval of 0 would fire at every pass of the event loop; it stops the ticks instead.
    void timerWithoutIntervalDoesNotTick() {
        QtTimer timer("QXLogger_MainTimer", 0, true);
        QVERIFY(timer.enabled());
        QVERIFY(!timer.ticks().isActive());
        timer.setInterval(10);
        QVERIFY(timer.ticks().isActive());
    }

    void timerTickRaisesTheHandler() {
        QtTimer timer("QXLogger_MainTimer", 10, true);
        int ticks = 0;
        timer.onTimer([&] { ++ticks; });
        QTRY_VERIFY(ticks >= 2);
    }

  private:
    std::unique_ptr<QWidget> m_parent;
};

QTEST_MAIN(AdaptersTest)
#include "adapters_test.moc"
