// The main window as a user finds it at start with no instrument plugged in: every control's
// text, hint, place and visibility, the styled texts, the fixed frame, and that every text shows
// whole in this machine's fonts. The expected values are written out here on purpose, not read
// from the layout table, so that a wrong table entry fails too.
//
// The decimal texts depend on the user's locale; ctest runs this test once in a locale with a
// decimal point and once in one with a comma, and VANTREL_EXPECT_DECIMAL names the separator.
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <memory>

#include "app/window/ostrel.h"
#include "app/window/qt_chart.h"
#include "app/window/qt_controls.h"
#include "app/window/vantrel_application.h"
#include "app/window/window_fonts.h"
#include "controls/controls.h"
#include "generator/generator.h"
#include "null_hid_controller.h"

namespace {

// Text at start; "," stands for the user's decimal separator where the text is a decimal number.
// nullptr: not checked (the frequency boxes, which start-up fills from the generator's tables).
struct Expected {
    // Object name, looked up with findChild; it is also the tag of the control's data row, so a
    // failure report names the control.
    const char* name;
    const char* text;
    // Compared exactly with the tool tip, so an empty string demands that the control has none.
    // For the generator's channel boxes this is only the first part of the tip.
    const char* hint;
    // Pixels from the top left of the window's client area. The position must match exactly; the
    // size must match exactly except for labels and check boxes, where it is a lower bound, so 0 x
    // 0 lets a label take whatever size its text needs.
    int x, y, width, height;  // 0 x 0: a label sized to its text
    // False for the three edits AddrEdit, INDataEdit and OutDataEdit, which exist in the window
    // but are not shown.
    bool visible = true;
    // Set it only for numbers: the test replaces every comma in such a text. A caption like
    // "Частота, Гц" has a comma of its own and must leave this false, or it would be expected with
    // a point in the other locale.
    bool decimal = false;
};

const char* const kIndicatorHint =
    "Индикатор подключения устройства. Зеленый - устройство подключено, Красный - отключено";
const char* const kLevelHint =
    "Сигнализатор: NA - неактивен, > - сигнал больше уровня, < сигнал меньше уровня";
const char* const kOutValueHint = "Логический уровень на выходе при \"Источник сигнала\" = ПК";
const char* const kOutFreqHint = "Частота на выходе при \"Источник сигнала\" = генератор";
const char* const kPeriodHint = "Интервал опроса, мсек (точность зависит от ОС)";
const char* const kClearHint = "Двойной клик - очистка области";
const char* const kFileHint = "Название конечного файла";
const char* const kCalibrHint = "Запуск процесса калибровки";

// One row a control, in no required order. The last two fields have defaults, so a decimal text
// has to spell out "true, true" to reach the second of them.
const Expected kExpected[] = {
    {"QXLogger_Label", "Самописец/вольтметр/осциллограф", kIndicatorHint, 8, 8, 278, 16},
    {"QXLogger_OSC", "", kClearHint, 8, 30, 518, 252},
    {"QXLogger_ControlLabel", "Настройки", "", 532, 10, 0, 0},
    {"QXLogger_10bit", "10bit", "Выбор 10-ти битного режима", 539, 25, 62, 17},
    {"QXLogger_8bit", "8bit", "Выбор 8-ти битного режима", 611, 25, 62, 17},
    {"QXLogger_CSR", "CSR = ", "Внутренний регистр управления и статуса", 679, 27, 0, 0},
    {"QXLogger_Peak", "Peak", "Выбор режима \"Пиковый детектор\"", 539, 44, 62, 17},
    {"QXLogger_CH1", "CH1", "Выбор канала №1 в режиме 10 бит + \"Пиковый детектор\"", 611, 44, 46,
     17},
    {"QXLogger_CH2", "CH2", "Выбор канала №2 в режиме 10 бит + \"Пиковый детектор\"", 679, 44, 46,
     17},
    {"Label8", "Фильтр:", "", 539, 67, 0, 0},
    {"FiltrN", "10", "Количество используемых для фильтрации отсчетов", 583, 64, 50, 21},
    {"FiltrMinMax", "искл. min и max",
     "Отбрасывание минимального и максимального значений из массива отсчетов", 640, 66, 99, 17},
    {"Label2", "Период опроса", "", 539, 90, 0, 0},
    {"Logger_Period_JvSpinEdit", "50", kPeriodHint, 629, 87, 50, 21},
    {"Label3", "мсек", "", 692, 90, 0, 0},
    {"QXLogger_OutVoltLabel", "Вольтметр", "", 532, 111, 0, 0},
    {"Label1", "Уровень", "", 685, 116, 0, 0},
    {"QXLogger_VCH1", "V1 = 0,000 В", "Текущее напряжение на входе №1", 532, 130, 108, 23, true,
     true},
    {"Logger_Signal1_Type", "NA", kLevelHint, 646, 132, 30, 20},
    {"QXLogger_LevelEdit_CH1", "5,0", "Уровень напряжения (синий маркер)", 681, 132, 44, 21, true,
     true},
    {"QXLogger_LevelVolt_CH1", "В", "", 729, 135, 0, 0},
    {"QXLogger_VCH2", "V2 = 0,000 В", "Текущее напряжение на входе №2", 532, 158, 108, 23, true,
     true},
    {"Logger_Signal2_Type", "NA", kLevelHint, 646, 159, 30, 20},
    {"QXLogger_LevelEdit_CH2", "2,5", "Уровень напряжения (желтый маркер)", 681, 159, 44, 21, true,
     true},
    {"QXLogger_LevelVolt_CH2", "В", "", 729, 163, 0, 0},
    {"QXLogger_CalibrLabel", "Калибровка", "", 532, 186, 0, 0},
    {"QXLogger_CalibrateEdit", "5,0", "Эталонное напряжение", 576, 205, 44, 21, true, true},
    {"QXLogger_CalibrVolt", "В", "", 624, 208, 0, 0},
    {"QXLogger_CalibrButton", "Calibr.", kCalibrHint, 639, 205, 50, 20},
    {"QXLogger_LoggerLabel", "Самописец", "", 532, 232, 0, 0},
    {"QXLogger_StartStop", "Старт", "Вольтметр. Запуск/остановка процесса записи данных", 546, 251,
     50, 20},
    {"QXLogger_FileName", "noname", kFileHint, 610, 253, 0, 0},
    {"QXFrequencyMeter_StartStop", "Старт", "Частотомер. Запуск/остановка процесса записи данных",
     546, 274, 50, 20},
    {"QXFrequencyMeter_FileName", "noname", kFileHint, 611, 276, 0, 0},
    {"AddrEdit", "0", "", 626, 9, 31, 21, false},
    {"INDataEdit", "", "", 663, 9, 31, 21, false},
    {"OutDataEdit", "9", "", 700, 9, 32, 21, false},
    {"QXGenerator_Label", "Генератор частоты/логический генератор", kIndicatorHint, 8, 297, 325,
     16},
    {"QXGenerator_SourceLabel", "Источник сигнала", "", 67, 323, 0, 0},
    {"QXGenerator_LevelLabel", "Уровень", "", 216, 323, 0, 0},
    {"QXGenerator_FrequencyLabel", "Частота", "", 325, 323, 0, 0},
    {"QXGenerator_OUT1Label", "Канал 1", "", 8, 347, 0, 0},
    {"QXGenerator_OUT1Type", "генератор", "Источник сигнала Канала №1", 81, 345, 83, 21},
    {"QXGenerator_OUT1Value", "0 - LOW, 1 - HIGH", kOutValueHint, 185, 346, 115, 17},
    {"QXGenerator_OUT1Freq", nullptr, kOutFreqHint, 305, 344, 76, 21},
    {"Label4", "Гц", "", 389, 350, 0, 0},
    {"QXGenerator_OUT2Label", "Канал 2", "", 8, 376, 0, 0},
    {"QXGenerator_OUT2Type", "генератор", "Источник сигнала Канала №2", 81, 374, 83, 21},
    {"QXGenerator_OUT2Value", "0 - LOW, 1 - HIGH", kOutValueHint, 185, 374, 115, 17},
    {"QXGenerator_OUT2Freq", nullptr, kOutFreqHint, 305, 374, 76, 21},
    {"Label5", "Гц", "", 389, 377, 0, 0},
    {"QXGenerator_OUT3Label", "Канал 3", "", 8, 404, 0, 0},
    {"QXGenerator_OUT3Value", "0 - LOW, 1 - HIGH", kOutValueHint, 185, 402, 115, 17},
    {"QXFrequencyMeter_Label", "Частотомер/цифровая шкала", kIndicatorHint, 438, 297, 225, 16},
    {"QXFrequencyMeter_FreqLabel", "Частота, Гц", "", 442, 318, 0, 0},
    {"QXFrequencyMeter_FreqEdit", "0", "Измеренная частота", 530, 316, 95, 21},
    {"Label6", "-", "", 631, 310, 0, 0},
    {"QXFrequencyMeter_PromEdit", "0", "Промежуточная частота", 645, 316, 95, 21},
    {"QXFrequencyMeter_CalibrateLabel", "Эталонная частота, Гц", "", 442, 342, 0, 0},
    {"QXFrequencyMeter_CalibrateEdit", "1000", "Эталонная частота", 592, 339, 92, 21},
    {"QXFrequencyMeter_CalibrateButton", "Calibr.", kCalibrHint, 690, 340, 50, 20},
    {"QXFrequencyMeter_ResLabel", "Результат", "", 442, 366, 0, 0},
    {"QXFrequencyMeter_ResultLabel", "0 Гц",
     "Результирующая частота = Измеренная частота - Промежуточная", 509, 362, 0, 0},
    {"Label7", "Период", "", 617, 366, 0, 0},
    {"Freq_Period_JvSpinEdit", "50", kPeriodHint, 663, 363, 77, 21},
    {"AnalisatorChart", "", kClearHint, 442, 387, 300, 38},
};

// Tries the widget kinds in turn and returns the text of the first that fits. QAbstractButton
// covers push buttons and check boxes alike. A widget of another kind, such as a chart, gives a
// null string, which compares equal to the "" in its row.
QString textOf(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        return l->text();
    }
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        return e->text();
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        return b->text();
    }
    if (auto* s = qobject_cast<const QSpinBox*>(w)) {
        // The value, not the text on display, so the result is in plain digits whatever the
        // locale. What the boxes really write is checked in
        // spinBoxesWriteTheDigitsZeroToNineInAnyLocale.
        return QString::number(s->value());
    }
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
        return c->currentText();
    }
    return {};
}

// Uses the first byte of the variable, so the separator must be a single-byte character; unset or
// empty means a point. With "," the text "V1 = 0,000 В" stays as it is, without the variable it
// becomes "V1 = 0.000 В".
QChar expectedSeparator() {
    const QByteArray env = qgetenv("VANTREL_EXPECT_DECIMAL");
    return env.isEmpty() ? QChar('.') : QChar(env.at(0));
}

}  // namespace

// Each test function, and each data row, gets a window of its own from init(), so what one test
// types or resizes does not reach the next. Tests about process-wide settings drop that window and
// build another once the setting is changed.
class WindowLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this before each test function and each data row. The window has to be shown
    // here because isVisible() of a child is false while its parent is hidden.
    void init() {
        m_window = std::make_unique<TOstrel>(m_hid);
        m_window->show();
        // Showing is asynchronous on some platforms; waiting for the exposure lets the sizes and
        // fonts settle before they are compared. A failure here makes Qt Test skip the test
        // function.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Runs after a failed test too. Resetting an empty pointer does nothing, so tests may destroy
    // the window themselves.
    void cleanup() { m_window.reset(); }

    // A row for each control: a failed check returns from that row only, and the remaining
    // controls are still tested.
    void everyControlAtItsPlaceWithTextHintAndVisibility_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(kExpected)); ++i) {
            QTest::newRow(kExpected[i].name) << i;
        }
    }
    void everyControlAtItsPlaceWithTextHintAndVisibility() {
        QFETCH(int, row);
        const Expected& e = kExpected[row];
        auto* w = m_window->findChild<QWidget*>(QString::fromUtf8(e.name));
        QVERIFY(w != nullptr);
        // findChild searches the whole tree. Requiring the window itself as parent makes sure that
        // pos() below is in the window's coordinates and not in those of some container.
        QCOMPARE(w->parentWidget(), m_window.get());
        // Without an expected text the row still checks the hint, place, visibility and size.
        if (e.text != nullptr) {
            QString text = QString::fromUtf8(e.text);
            if (e.decimal) {
                // With a point expected, "5,0" becomes "5.0".
                text.replace(',', expectedSeparator());
            }
            QCOMPARE(textOf(w), text);
        }
        // The generator's channel boxes add why the generator does not have their setting yet.
        const QString hint = QString::fromUtf8(e.hint);
        // The name alone is not enough: labels and check boxes such as QXGenerator_OUT1Label and
        // QXGenerator_OUT1Value share the prefix but keep their plain hint, so the cast filters
        // them out.
        if (QString::fromUtf8(e.name).startsWith(QStringLiteral("QXGenerator_OUT")) &&
            qobject_cast<QComboBox*>(w) != nullptr) {
            QCOMPARE(w->toolTip(),
                     hint + QLatin1Char('\n') + QString::fromUtf8(vantrel::kNotAppliedYetHint));
        } else {
            QCOMPARE(w->toolTip(), hint);
        }
        QCOMPARE(w->pos(), QPoint(e.x, e.y));
        QCOMPARE(w->isVisible(), e.visible);
        if (qobject_cast<QLabel*>(w) != nullptr || qobject_cast<QCheckBox*>(w) != nullptr) {
            // A label's size, and a check box's width, are a minimum that the text may exceed.
            QVERIFY(w->width() >= e.width);
            // These widgets may grow with the fonts of the machine; everyTextShowsWhole checks
            // that they have grown far enough.
            QVERIFY(w->height() >= e.height);
        } else {
            QCOMPARE(w->size(), QSize(e.width, e.height));
        }
    }

    // Every caption shows whole in the fonts of this machine, and no control reaches beyond the
    // client area.
    void everyTextShowsWhole() {
        // Direct children only: inner widgets, such as the line edit inside a spin box, have a
        // geometry relative to their own parent, which could not be compared with the window's
        // rectangle.
        for (QWidget* w : m_window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible()) {
                continue;
            }
            // Touching the edge is allowed, crossing it is not. The strip chart, for example, ends
            // at 442 + 300 = 742 and 387 + 38 = 425, within 747 x 432.
            QVERIFY2(QRect(QPoint(0, 0), m_window->size()).contains(w->geometry()),
                     qPrintable(w->objectName()));
            const QString text = textOf(w);
            // Measured with the widget's own font, so the large bold captions are judged at their
            // real size.
            const int textWidth = w->fontMetrics().horizontalAdvance(text);
            if (qobject_cast<QLabel*>(w) != nullptr) {
                QVERIFY2(w->width() >= textWidth, qPrintable(w->objectName()));
                QVERIFY2(w->height() >= w->fontMetrics().height(), qPrintable(w->objectName()));
            } else if (qobject_cast<QCheckBox*>(w) != nullptr) {
                // The text's width would be too little here: the size hint also counts the square
                // and the gap beside the text.
                QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
            } else if (qobject_cast<QPushButton*>(w) != nullptr) {
                // The 8 pixels leave room for the button's border at both sides: a button 50 wide
                // may have a caption of up to 42.
                QVERIFY2(w->width() >= textWidth + 8, qPrintable(w->objectName()));
            }
        }
    }

    // Equal minimum and maximum sizes are what fixes the frame. The flags are checked apart from
    // that, because a window of fixed size could still offer a maximise button.
    void windowIsFixedWithCaptionAndNoMaximise() {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Vantrel v1.2.2"));
        QCOMPARE(m_window->size(), QSize(747, 432));
        QCOMPARE(m_window->minimumSize(), QSize(747, 432));
        QCOMPARE(m_window->maximumSize(), QSize(747, 432));
        const Qt::WindowFlags flags = m_window->windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        // A request from code must be held to the limits as well, not only dragging by the user.
        m_window->resize(900, 600);
        QCOMPARE(m_window->size(), QSize(747, 432));
        // Maximising goes another way than resize(), so it is tried separately. The window is left
        // in that state; the next test has a new one.
        m_window->showMaximized();
        QCOMPARE(m_window->size(), QSize(747, 432));
    }

    void windowStartsAtItsPlace() {
        // Declared before the window so that it is destroyed after it: a window takes its handlers
        // back from the controller when it goes.
        NullHidController hid;
        TOstrel window(hid);  // not shown: the frame of the desktop plays no part
        QCOMPARE(window.pos(), QPoint(100, 100));
    }

    // The window asks for the substitute directly (Qt would reach the same font after a search
    // for fallbacks).
    void fontsAreSubstitutedWithFontsOfThisMachine() {
        // font().family() is the name asked for, while QFontInfo below tells which font was really
        // matched. Both are needed to show that the substitute was requested directly; the test
        // relies on the Liberation fonts being installed.
        QCOMPARE(m_window->font().family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(m_window->font().pixelSize(), 11);
        QCOMPARE(QFontInfo(m_window->font()).family(), QStringLiteral("Liberation Sans"));
        auto* readout = m_window->findChild<QLabel*>("QXLogger_VCH1");
        // The readouts use a serif face, so their substitute differs from that of the window's
        // font.
        QCOMPARE(QFontInfo(readout->font()).family(), QStringLiteral("Liberation Serif"));
    }

    // The family asked for: the machine's own, or the first substitute it has, or the name as
    // given when it has neither (Qt's fallback search then decides).
    void installedFamilyIsTheFirstInstalledOne_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("substitutes");
        QTest::addColumn<QString>("drawnWith");
        // The installed family wins although a substitute that could be used is given too.
        QTest::newRow("installed")
            << QStringLiteral("DejaVu Sans") << QStringList{QStringLiteral("Liberation Serif")}
            << QStringLiteral("DejaVu Sans");
        // No substitutes are added by this row, so the answer has to come from what the program
        // has set up itself.
        QTest::newRow("the layout's sans") << QStringLiteral("MS Sans Serif") << QStringList{}
                                           << QStringLiteral("Liberation Sans");
        // The first substitute is not installed and must be passed over for the second. Font
        // substitutions belong to the whole process and inserting adds to them, so each made-up
        // family name is used by one row only.
        QTest::newRow("the first one missing")
            << QStringLiteral("Vantrel Test Face A")
            << QStringList{QStringLiteral("Vantrel No Such Face"), QStringLiteral("DejaVu Serif")}
            << QStringLiteral("DejaVu Serif");
        QTest::newRow("none installed") << QStringLiteral("Vantrel Test Face B")
                                        << QStringList{QStringLiteral("Vantrel No Such Face")}
                                        << QStringLiteral("Vantrel Test Face B");
        QTest::newRow("no substitutes") << QStringLiteral("Vantrel Test Face C") << QStringList{}
                                        << QStringLiteral("Vantrel Test Face C");
    }
    void installedFamilyIsTheFirstInstalledOne() {
        QFETCH(QString, family);
        QFETCH(QStringList, substitutes);
        QFETCH(QString, drawnWith);
        // Must come before the first InstalledFamily() call for this family, since the answer is
        // kept from then on.
        QFont::insertSubstitutions(family, substitutes);
        QCOMPARE(vantrel::qt::InstalledFamily(family), drawnWith);
        QCOMPARE(vantrel::qt::InstalledFamily(family), drawnWith);  // kept
    }

    void styledTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pixels");  // 0: the window's 11 px
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QColor>("color");
        const QColor red(255, 0, 0);
        QTest::newRow("logger indicator") << "QXLogger_Label" << 15 << true << true << red;
        QTest::newRow("generator indicator") << "QXGenerator_Label" << 15 << true << true << red;
        QTest::newRow("meter indicator") << "QXFrequencyMeter_Label" << 15 << true << true << red;
        QTest::newRow("readout 1") << "QXLogger_VCH1" << 20 << true << false << red;
        QTest::newRow("readout 2") << "QXLogger_VCH2" << 20 << true << false << QColor(0, 255, 0);
        QTest::newRow("result") << "QXFrequencyMeter_ResultLabel" << 16 << true << false
                                << QColor(0, 128, 0);
        QTest::newRow("minus") << "Label6" << 29 << true << false << QColor(0, 0, 0);
        QTest::newRow("section") << "QXLogger_ControlLabel" << 0 << true << true << QColor(0, 0, 0);
        QTest::newRow("unit") << "QXLogger_CalibrVolt" << 0 << true << false << QColor(0, 0, 0);
        QTest::newRow("plain") << "Label8" << 0 << false << false << QColor(0, 0, 0);
    }
    void styledTexts() {
        QFETCH(QString, name);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QColor, color);
        auto* label = m_window->findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        // A 0 in the row stands for the window's font size, so plain and section labels are
        // expected at 11.
        QCOMPARE(label->font().pixelSize(), pixels == 0 ? 11 : pixels);
        QCOMPARE(label->font().bold(), bold);
        QCOMPARE(label->font().italic(), italic);
        // The readouts show the stale grey until the first reading; their own colour waits.
        const bool readout = name.startsWith(QStringLiteral("QXLogger_VCH")) ||
                             name == QStringLiteral("QXFrequencyMeter_ResultLabel");
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 readout ? vantrel::qt::ToQColor(vantrel::colors::Stale) : color);
    }

    // The backgrounds match the markers named in the edits' hints, blue for the first channel and
    // yellow for the second; the text is white on blue and black on yellow so that it can be read.
    void levelEditsCarryTheirMarkerColours() {
        auto* edit1 = m_window->findChild<QLineEdit*>("QXLogger_LevelEdit_CH1");
        QCOMPARE(edit1->palette().color(QPalette::Base), QColor(0, 0, 255));
        QCOMPARE(edit1->palette().color(QPalette::Text), QColor(255, 255, 255));
        auto* edit2 = m_window->findChild<QLineEdit*>("QXLogger_LevelEdit_CH2");
        QCOMPARE(edit2->palette().color(QPalette::Base), QColor(255, 255, 0));
        QCOMPARE(edit2->palette().color(QPalette::Text), QColor(0, 0, 0));
    }

    // The generator's frequency boxes show "not applied" in grey until a choice is delivered,
    // and a typed text that does not parse in red over it; opening a box's list (made when
    // first asked for) changes neither.
    void frequencyBoxesKeepTheirLookWhenTheirListIsFirstOpened() {
        const QColor grey = vantrel::qt::ToQColor(vantrel::colors::Stale);
        auto* untouched = m_window->findChild<QComboBox*>("QXGenerator_OUT1Freq");
        auto* typed = m_window->findChild<QComboBox*>("QXGenerator_OUT2Freq");
        QVERIFY(untouched && typed);
        // Nothing has been delivered to a generator yet, so the box starts grey. This is checked
        // before the list is opened, so that a later difference can only come from opening it.
        QCOMPARE(untouched->lineEdit()->palette().color(QPalette::Text), grey);
        // Opens and closes the list without choosing an entry, so neither the text nor the state
        // of the choice has a reason to change.
        untouched->showPopup();
        untouched->hidePopup();
        QCOMPARE(untouched->lineEdit()->palette().color(QPalette::Text), grey);

        // Selecting first makes the typed letters replace the frequency already in the box;
        // otherwise the text would not be exactly "abc" below.
        typed->lineEdit()->selectAll();
        // Real key events, sent to the inner line edit, so the text takes the path of a user's
        // typing.
        QTest::keyClicks(typed->lineEdit(), "abc");
        QCOMPARE(typed->lineEdit()->palette().color(QPalette::Text), QColor(255, 0, 0));
        typed->showPopup();
        typed->hidePopup();
        // Making the list must not put one of its entries in place of the typed text either.
        QCOMPARE(typed->lineEdit()->text(), QStringLiteral("abc"));
        QCOMPARE(typed->lineEdit()->palette().color(QPalette::Text), QColor(255, 0, 0));
    }

    // A locale that writes other digits (Arabic-Indic): the spin boxes write 0-9 as every
    // other number of the window does.
    void spinBoxesWriteTheDigitsZeroToNineInAnyLocale() {
        // QLocale::setDefault does not alter QLocale objects that already exist, so the window
        // from init() is of no use here and a new one is made after the change.
        m_window.reset();
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        // Puts the locale back on every way out, including the early return of a failed QVERIFY or
        // QCOMPARE; otherwise the tests that follow would run with Arabic digits.
        struct Restore {
            QLocale locale;
            ~Restore() { QLocale::setDefault(locale); }
        } restore{before};
        // If this locale wrote "10" in ordinary digits, the checks below would pass without
        // proving a thing.
        QVERIFY(QLocale().toString(10) != QStringLiteral("10"));  // the case is real
        m_window = std::make_unique<TOstrel>(m_hid);
        for (const auto& [name, text] :
             {std::pair{"FiltrN", "10"}, std::pair{"Logger_Period_JvSpinEdit", "50"},
              std::pair{"Freq_Period_JvSpinEdit", "50"}}) {
            auto* spin = m_window->findChild<QSpinBox*>(QString::fromLatin1(name));
            QVERIFY2(spin != nullptr, name);
            // The text as displayed, unlike textOf(), which goes by the value and would not notice
            // other digits.
            QCOMPARE(spin->text(), QString::fromLatin1(text));
        }
        // Done before the end of the scope, where Restore runs, so that the window does not live
        // on into the restored locale.
        m_window.reset();
    }

    // A desktop with light text on dark fields (a dark colour scheme): the level edits keep
    // their own text colours on their own backgrounds, at start and back from a bad level.
    void levelEditsKeepTheirTextColoursUnderALightTextPalette() {
        m_window.reset();
        const QPalette desktop = QApplication::palette();
        // Starts as a copy of the desktop's palette, so that just the two field colours differ.
        QPalette dark = desktop;
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Base, QColor(40, 40, 40));
        QApplication::setPalette(dark);
        // As with the locale, the palette is shared by the whole process and has to come back even
        // when a check fails.
        struct Restore {
            QPalette palette;
            ~Restore() { QApplication::setPalette(palette); }
        } restore{desktop};
        // Built after the palette is set, so that the edits meet the dark colours from their
        // construction on.
        m_window = std::make_unique<TOstrel>(m_hid);
        auto* edit1 = m_window->findChild<QLineEdit*>("QXLogger_LevelEdit_CH1");
        auto* edit2 = m_window->findChild<QLineEdit*>("QXLogger_LevelEdit_CH2");
        QVERIFY(edit1 && edit2);
        QCOMPARE(edit1->palette().color(QPalette::Text), QColor(255, 255, 255));
        QCOMPARE(edit2->palette().color(QPalette::Text), QColor(0, 0, 0));
        // "x" is no number, so the edit turns red. The valid "3" that follows must bring back the
        // edit's own black, not the 230 grey of the desktop.
        edit2->setText(QStringLiteral("x"));
        QCOMPARE(edit2->palette().color(QPalette::Text), QColor(255, 0, 0));
        edit2->setText(QStringLiteral("3"));
        QCOMPARE(edit2->palette().color(QPalette::Text), QColor(0, 0, 0));
        // An edit without a colour of its own follows the desktop.
        auto* reference = m_window->findChild<QLineEdit*>("QXLogger_CalibrateEdit");
        // This also shows that the dark palette did reach the window; without that the checks
        // above would mean little.
        QCOMPARE(reference->palette().color(QPalette::Text), QColor(230, 230, 230));
        m_window.reset();
    }

    // What the program sees at start through the adapters.
    void startStateThroughTheControls() {
        // The adapters are the program's view of the window, so the same start state is read here
        // through them and not from the Qt widgets.
        const vantrel::WindowControls& c = m_window->controls();
        for (vantrel::Label* indicator :
             {c.QXLogger_Label, c.QXGenerator_Label, c.QXFrequencyMeter_Label}) {
            // Red is the state "disconnected" in the indicators' hint, as no instrument is
            // present.
            QCOMPARE(indicator->fontColor(), vantrel::colors::Red);
        }
        // Captions pass as UTF-8 std::string, so the expected one is built from bytes: "0", the
        // separator and "000 В" give "0,000 В" in a locale with a comma.
        const std::string zero = std::string("0") + expectedSeparator().toLatin1() + "000 В";
        QCOMPARE(c.QXLogger_VCH1->caption(), "V1 = " + zero);
        QCOMPARE(c.QXLogger_VCH2->caption(), "V2 = " + zero);
        QCOMPARE(c.QXLogger_FileName->caption(), std::string("noname"));
        QCOMPARE(c.QXFrequencyMeter_FileName->caption(), std::string("noname"));
        QCOMPARE(c.QXLogger_StartStop->caption(), std::string("Старт"));
        QCOMPARE(c.QXFrequencyMeter_StartStop->caption(), std::string("Старт"));
        for (vantrel::CheckBox* box :
             {c.QXLogger_10bit, c.QXLogger_8bit, c.QXLogger_Peak, c.QXLogger_CH1, c.QXLogger_CH2,
              c.FiltrMinMax, c.QXGenerator_OUT1Value, c.QXGenerator_OUT2Value,
              c.QXGenerator_OUT3Value}) {
            QVERIFY(!box->checked());
        }
        QCOMPARE(c.QXGenerator_OUT1Type->itemCount(), 2);
        // Entry 0 is the one the table above expects as "генератор".
        QCOMPARE(c.QXGenerator_OUT1Type->itemIndex(), 0);
        QCOMPARE(c.QXGenerator_OUT2Type->itemIndex(), 0);
        // At the lowest count, 3, leaving out the smallest and the largest sample still leaves one
        // to use.
        QCOMPARE(c.FiltrN->minimum(), 3);
        QCOMPARE(c.FiltrN->maximum(), 100);
        QCOMPARE(c.Logger_Period_JvSpinEdit->minimum(), 10);
        QCOMPARE(c.Logger_Period_JvSpinEdit->maximum(), 1000);
        QCOMPARE(c.Freq_Period_JvSpinEdit->maximum(), 1000000);
        // The two measured traces and the two level lines; the strip chart has a single trace.
        QCOMPARE(c.QXLogger_OSC->seriesCount(), 4);
        QCOMPARE(c.AnalisatorChart->seriesCount(), 1);
    }

    // The two measuring timers stand still until a start, with intervals that agree with the 50 in
    // their period boxes. The value and beep timers run from the beginning.
    void timersAtStart() {
        const vantrel::WindowControls& c = m_window->controls();
        QVERIFY(!c.QXLogger_MainTimer->enabled());
        QCOMPARE(c.QXLogger_MainTimer->interval(), 50);
        QVERIFY(!c.QXFrequencyMeter_Timer->enabled());
        QCOMPARE(c.QXFrequencyMeter_Timer->interval(), 50);
        QVERIFY(c.QXLogger_ValueTimer->enabled());
        QCOMPARE(c.QXLogger_ValueTimer->interval(), 500);
        QVERIFY(c.BeepTimer->enabled());
        QCOMPARE(c.BeepTimer->interval(), 1000);
    }

    // The oscilloscope draws its changes within 40 ms, the strip chart at its slower pace.
    void chartsReplotAtTheirOwnPace() {
        const vantrel::WindowControls& c = m_window->controls();
        // The controls hand out the chart's interface; the cast reaches the QtChart behind it,
        // whose replot timer is examined. It gives null for another type, hence the check before
        // use.
        auto* osc = dynamic_cast<vantrel::qt::QtChart*>(c.QXLogger_OSC);
        auto* strip = dynamic_cast<vantrel::qt::QtChart*>(c.AnalisatorChart);
        QVERIFY(osc && strip);
        QCOMPARE(osc->replotTimer().interval(), vantrel::qt::kReplotDelayMs);
        QCOMPARE(strip->replotTimer().interval(), vantrel::qt::kStripChartReplotDelayMs);
        // Single shot: the timer fires once for a batch of changes and then rests, so an idle
        // chart is not redrawn.
        QVERIFY(osc->replotTimer().isSingleShot() && strip->replotTimer().isSingleShot());
    }

    // The controller outlives the window: once the window is gone its notifications must not
    // reach the destroyed program.
    void windowTakesItsHandlersBackFromTheController() {
        // Checked first, because handlers that had never been set would make the checks after the
        // reset pass for nothing.
        QVERIFY(bool(m_hid.arrival));
        QVERIFY(bool(m_hid.removal));
        // Destroys the window while the controller lives on, which is the order the members below
        // keep too.
        m_window.reset();
        QVERIFY(!m_hid.arrival);
        QVERIFY(!m_hid.removal);
    }

  private:
    // Must stay declared before m_window: members are destroyed in reverse order, and the window's
    // destructor still reaches into the controller. The same controller serves one window after
    // another through all the tests.
    NullHidController m_hid;
    std::unique_ptr<TOstrel> m_window;
};

// Written out in place of QTEST_MAIN, which would create a plain QApplication and not the
// program's own class.
int main(int argc, char** argv) {
    // Has to exist before the first widget and outlive the last one, so it comes before the test
    // object. qExec() returns the number of failures, which makes the exit code nonzero when a
    // test fails.
    VantrelApplication app(argc, argv);
    WindowLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "window_layout_test.moc"
