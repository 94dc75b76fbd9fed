/*
 * Describes how the main window looks at start as plain data, and creates no widgets itself. One
 * function gives the window's own frame and another the table of controls; both are built on first
 * use and then shared by reference for the rest of the run. A caller can walk the whole table or
 * ask controlSpec for one entry, which searches that same table by name. Names are therefore the
 * keys, and each has to stay unique. Texts stored with a decimal comma are meant to pass through
 * withDecimalSeparator before the user sees them.
 */
#include "controls/window_layout.h"

#include <stdexcept>
#include <string>

namespace vantrel {

namespace {

// Shared by the titles of the three panels. Each title starts in red, which this text gives as the
// colour of a disconnected device, so the start colour and the wording have to agree.
constexpr std::string_view kIndicatorHint =
    "Индикатор подключения устройства. Зеленый - устройство подключено, Красный - отключено";
// Explains the buttons beside the V1 and V2 readouts. Both start with the caption "NA", the
// inactive state named here.
constexpr std::string_view kLevelHint =
    "Сигнализатор: NA - неактивен, > - сигнал больше уровня, < сигнал меньше уровня";
// Used by the value boxes of the three output channels. It quotes the source "ПК", so renaming
// that item in buildLayout means changing this text too.
constexpr std::string_view kOutValueHint =
    "Логический уровень на выходе при \"Источник сигнала\" = ПК";
// Carried by the frequency lists of channels 1 and 2; channel 3 has no such list. The quoted
// source has to match the first item of the source lists.
constexpr std::string_view kOutFreqHint = "Частота на выходе при \"Источник сигнала\" = генератор";
// Shared by two spin boxes with different limits: the logger's runs from 10 to 1000 and the
// meter's from 10 to 1000000. Both start at 50.
constexpr std::string_view kPeriodHint = "Интервал опроса, мсек (точность зависит от ОС)";
// Set on both charts. For the meter's strip the promise is kept by
// FreqMeter::AnalisatorChartDblClick, which clears series 0.
constexpr std::string_view kClearHint = "Двойной клик - очистка области";
// Set on the file labels of the logger and the frequency meter, which both start as "noname".
constexpr std::string_view kFileHint = "Название конечного файла";
// Set on both calibration buttons. FreqMeter copies its button's hint when it is constructed and
// puts the coefficient lines below that copy, so a change here also changes the first line of the
// longer hint.
constexpr std::string_view kCalibrHint = "Запуск процесса калибровки";

// The values are family, pixel size, bold and italic. With no family given, the text follows the
// default font set in mainWindowSpec.
constexpr FontSpec kIndicatorFont{{}, 15, true, true};
// Size 0 keeps the default size, so these section headings follow the 11 pixels in mainWindowSpec
// if that number changes.
constexpr FontSpec kBoldItalic{{}, 0, true, true};
// Used for units, channel names and the captions of the meter's rows, also at the default size.
constexpr FontSpec kBold{{}, 0, true, false};
// Names its own family and size, so a new default font leaves the two voltage readouts as they
// are. Their labels have a fixed 108 by 23 box, which has to be enlarged along with this size.
constexpr FontSpec kReadoutFont{"Times New Roman", 20, true, false};

using K = ControlKind;

// Builds the whole table by value, and mainWindowLayout calls it once and keeps the result.
// Entries stand panel by panel, but the places are measured from the window's corner and not from
// the panel, so moving a panel means changing every x and y in it. The strip chart reaches
// furthest: 442 + 300 = 742 across and 387 + 38 = 425 down, which fits the 747 by 432 of
// mainWindowSpec.
std::vector<ControlSpec> buildLayout() {
    // One list serves the source boxes of channels 1 and 2, whose start text is its first item.
    // The views point at string literals, so they stay valid after this local vector is gone.
    const std::vector<std::string_view> sources{"генератор", "ПК"};
    // Designated initializers must follow the order in which the fields are declared, and a field
    // left out takes its default. The three edits marked decimalText hold "5,0", "2,5" and "5,0";
    // a new edit with a decimal comma needs the mark as well. The hidden register edits share
    // space with the logger settings: AddrEdit covers x 626 to 657 and y 9 to 30, while the 8bit
    // box starts at x 611, y 25 and is 62 wide. Showing them would need new places.
    return {
        // Logger panel.
        {.name = "QXLogger_Label", .kind = K::Label, .text = "Самописец/вольтметр/осциллограф",
         .hint = kIndicatorHint, .x = 8, .y = 8, .width = 278, .height = 16,
         .font = kIndicatorFont, .fontColor = colors::Red},
        {.name = "QXLogger_OSC", .kind = K::Chart, .hint = kClearHint, .x = 8, .y = 30,
         .width = 518, .height = 252},
        {.name = "QXLogger_ControlLabel", .kind = K::Label, .text = "Настройки", .x = 532,
         .y = 10, .font = kBoldItalic},
        {.name = "QXLogger_10bit", .kind = K::CheckBox, .text = "10bit",
         .hint = "Выбор 10-ти битного режима", .x = 539, .y = 25, .width = 62, .height = 17},
        {.name = "QXLogger_8bit", .kind = K::CheckBox, .text = "8bit",
         .hint = "Выбор 8-ти битного режима", .x = 611, .y = 25, .width = 62, .height = 17},
        {.name = "QXLogger_CSR", .kind = K::Label, .text = "CSR = ",
         .hint = "Внутренний регистр управления и статуса", .x = 679, .y = 27},
        {.name = "QXLogger_Peak", .kind = K::CheckBox, .text = "Peak",
         .hint = "Выбор режима \"Пиковый детектор\"", .x = 539, .y = 44, .width = 62,
         .height = 17},
        {.name = "QXLogger_CH1", .kind = K::CheckBox, .text = "CH1",
         .hint = "Выбор канала №1 в режиме 10 бит + \"Пиковый детектор\"", .x = 611, .y = 44,
         .width = 46, .height = 17},
        {.name = "QXLogger_CH2", .kind = K::CheckBox, .text = "CH2",
         .hint = "Выбор канала №2 в режиме 10 бит + \"Пиковый детектор\"", .x = 679, .y = 44,
         .width = 46, .height = 17},
        {.name = "Label8", .kind = K::Label, .text = "Фильтр:", .x = 539, .y = 67},
        {.name = "FiltrN", .kind = K::SpinBox,
         .hint = "Количество используемых для фильтрации отсчетов", .x = 583, .y = 64,
         .width = 50, .height = 21, .spinMin = 3, .spinMax = 100, .spinValue = 10},
        {.name = "FiltrMinMax", .kind = K::CheckBox, .text = "искл. min и max",
         .hint = "Отбрасывание минимального и максимального значений из массива отсчетов",
         .x = 640, .y = 66, .width = 99, .height = 17},
        {.name = "Label2", .kind = K::Label, .text = "Период опроса", .x = 539, .y = 90},
        {.name = "Logger_Period_JvSpinEdit", .kind = K::SpinBox, .hint = kPeriodHint, .x = 629,
         .y = 87, .width = 50, .height = 21, .spinMin = 10, .spinMax = 1000, .spinValue = 50},
        {.name = "Label3", .kind = K::Label, .text = "мсек", .x = 692, .y = 90},
        {.name = "QXLogger_OutVoltLabel", .kind = K::Label, .text = "Вольтметр", .x = 532,
         .y = 111, .font = kBoldItalic},
        {.name = "Label1", .kind = K::Label, .text = "Уровень", .x = 685, .y = 116},
        {.name = "QXLogger_VCH1", .kind = K::Label, .text = "V1 = 0.000 В",
         .hint = "Текущее напряжение на входе №1", .x = 532, .y = 130, .width = 108,
         .height = 23, .font = kReadoutFont, .fontColor = colors::Red},
        {.name = "Logger_Signal1_Type", .kind = K::Button, .text = "NA", .hint = kLevelHint,
         .x = 646, .y = 132, .width = 30, .height = 20},
        {.name = "QXLogger_LevelEdit_CH1", .kind = K::Edit, .text = "5,0",
         .hint = "Уровень напряжения (синий маркер)", .x = 681, .y = 132, .width = 44,
         .height = 21, .fontColor = colors::White, .background = colors::Blue,
         .decimalText = true},
        {.name = "QXLogger_LevelVolt_CH1", .kind = K::Label, .text = "В", .x = 729, .y = 135,
         .font = kBold},
        {.name = "QXLogger_VCH2", .kind = K::Label, .text = "V2 = 0.000 В",
         .hint = "Текущее напряжение на входе №2", .x = 532, .y = 158, .width = 108,
         .height = 23, .font = kReadoutFont, .fontColor = colors::Lime},
        {.name = "Logger_Signal2_Type", .kind = K::Button, .text = "NA", .hint = kLevelHint,
         .x = 646, .y = 159, .width = 30, .height = 20},
        {.name = "QXLogger_LevelEdit_CH2", .kind = K::Edit, .text = "2,5",
         .hint = "Уровень напряжения (желтый маркер)", .x = 681, .y = 159, .width = 44,
         .height = 21, .background = colors::Yellow, .decimalText = true},
        {.name = "QXLogger_LevelVolt_CH2", .kind = K::Label, .text = "В", .x = 729, .y = 163,
         .font = kBold},
        {.name = "QXLogger_CalibrLabel", .kind = K::Label, .text = "Калибровка", .x = 532,
         .y = 186, .font = kBoldItalic},
        {.name = "QXLogger_CalibrateEdit", .kind = K::Edit, .text = "5,0",
         .hint = "Эталонное напряжение", .x = 576, .y = 205, .width = 44, .height = 21,
         .decimalText = true},
        {.name = "QXLogger_CalibrVolt", .kind = K::Label, .text = "В", .x = 624, .y = 208,
         .font = kBold},
        {.name = "QXLogger_CalibrButton", .kind = K::Button, .text = "Calibr.",
         .hint = kCalibrHint, .x = 639, .y = 205, .width = 50, .height = 20},
        {.name = "QXLogger_LoggerLabel", .kind = K::Label, .text = "Самописец", .x = 532,
         .y = 232, .font = kBoldItalic},
        {.name = "QXLogger_StartStop", .kind = K::Button, .text = "Старт",
         .hint = "Вольтметр. Запуск/остановка процесса записи данных", .x = 546, .y = 251,
         .width = 50, .height = 20},
        {.name = "QXLogger_FileName", .kind = K::Label, .text = "noname", .hint = kFileHint,
         .x = 610, .y = 253},
        {.name = "QXFrequencyMeter_StartStop", .kind = K::Button, .text = "Старт",
         .hint = "Частотомер. Запуск/остановка процесса записи данных", .x = 546, .y = 274,
         .width = 50, .height = 20},
        {.name = "QXFrequencyMeter_FileName", .kind = K::Label, .text = "noname",
         .hint = kFileHint, .x = 611, .y = 276},

        // Register access panel, hidden.
        {.name = "AddrEdit", .kind = K::Edit, .text = "0", .x = 626, .y = 9, .width = 31,
         .height = 21, .visible = false},
        {.name = "INDataEdit", .kind = K::Edit, .text = "", .x = 663, .y = 9, .width = 31,
         .height = 21, .visible = false},
        {.name = "OutDataEdit", .kind = K::Edit, .text = "9", .x = 700, .y = 9, .width = 32,
         .height = 21, .visible = false},

        // Generator panel.
        {.name = "QXGenerator_Label", .kind = K::Label,
         .text = "Генератор частоты/логический генератор", .hint = kIndicatorHint, .x = 8,
         .y = 297, .width = 325, .height = 16, .font = kIndicatorFont,
         .fontColor = colors::Red},
        {.name = "QXGenerator_SourceLabel", .kind = K::Label, .text = "Источник сигнала",
         .x = 67, .y = 323, .font = kBoldItalic},
        {.name = "QXGenerator_LevelLabel", .kind = K::Label, .text = "Уровень", .x = 216,
         .y = 323, .font = kBoldItalic},
        {.name = "QXGenerator_FrequencyLabel", .kind = K::Label, .text = "Частота", .x = 325,
         .y = 323, .font = kBoldItalic},
        {.name = "QXGenerator_OUT1Label", .kind = K::Label, .text = "Канал 1", .x = 8,
         .y = 347, .font = kBold},
        {.name = "QXGenerator_OUT1Type", .kind = K::ComboBox, .text = "генератор",
         .hint = "Источник сигнала Канала №1", .x = 81, .y = 345, .width = 83, .height = 21,
         .items = sources},
        {.name = "QXGenerator_OUT1Value", .kind = K::CheckBox, .text = "0 - LOW, 1 - HIGH",
         .hint = kOutValueHint, .x = 185, .y = 346, .width = 115, .height = 17},
        {.name = "QXGenerator_OUT1Freq", .kind = K::ComboBox, .text = "0 Hz",
         .hint = kOutFreqHint, .x = 305, .y = 344, .width = 76, .height = 21},
        {.name = "Label4", .kind = K::Label, .text = "Гц", .x = 389, .y = 350, .font = kBold},
        {.name = "QXGenerator_OUT2Label", .kind = K::Label, .text = "Канал 2", .x = 8,
         .y = 376, .font = kBold},
        {.name = "QXGenerator_OUT2Type", .kind = K::ComboBox, .text = "генератор",
         .hint = "Источник сигнала Канала №2", .x = 81, .y = 374, .width = 83, .height = 21,
         .items = sources},
        {.name = "QXGenerator_OUT2Value", .kind = K::CheckBox, .text = "0 - LOW, 1 - HIGH",
         .hint = kOutValueHint, .x = 185, .y = 374, .width = 115, .height = 17},
        {.name = "QXGenerator_OUT2Freq", .kind = K::ComboBox, .text = "0 Hz",
         .hint = kOutFreqHint, .x = 305, .y = 374, .width = 76, .height = 21},
        {.name = "Label5", .kind = K::Label, .text = "Гц", .x = 389, .y = 377, .font = kBold},
        {.name = "QXGenerator_OUT3Label", .kind = K::Label, .text = "Канал 3", .x = 8,
         .y = 404, .font = kBold},
        {.name = "QXGenerator_OUT3Value", .kind = K::CheckBox, .text = "0 - LOW, 1 - HIGH",
         .hint = kOutValueHint, .x = 185, .y = 402, .width = 115, .height = 17},

        // Frequency meter panel.
        {.name = "QXFrequencyMeter_Label", .kind = K::Label, .text = "Частотомер/цифровая шкала",
         .hint = kIndicatorHint, .x = 438, .y = 297, .width = 225, .height = 16,
         .font = kIndicatorFont, .fontColor = colors::Red},
        {.name = "QXFrequencyMeter_FreqLabel", .kind = K::Label, .text = "Частота, Гц",
         .x = 442, .y = 318, .font = kBold},
        {.name = "QXFrequencyMeter_FreqEdit", .kind = K::Edit, .text = "0",
         .hint = "Измеренная частота", .x = 530, .y = 316, .width = 95, .height = 21},
        {.name = "Label6", .kind = K::Label, .text = "-", .x = 631, .y = 310,
         .font = {{}, 29, true, false}},
        {.name = "QXFrequencyMeter_PromEdit", .kind = K::Edit, .text = "0",
         .hint = "Промежуточная частота", .x = 645, .y = 316, .width = 95, .height = 21},
        {.name = "QXFrequencyMeter_CalibrateLabel", .kind = K::Label,
         .text = "Эталонная частота, Гц", .x = 442, .y = 342, .font = kBold},
        {.name = "QXFrequencyMeter_CalibrateEdit", .kind = K::Edit, .text = "1000",
         .hint = "Эталонная частота", .x = 592, .y = 339, .width = 92, .height = 21},
        {.name = "QXFrequencyMeter_CalibrateButton", .kind = K::Button, .text = "Calibr.",
         .hint = kCalibrHint, .x = 690, .y = 340, .width = 50, .height = 20},
        {.name = "QXFrequencyMeter_ResLabel", .kind = K::Label, .text = "Результат", .x = 442,
         .y = 366, .font = kBold},
        {.name = "QXFrequencyMeter_ResultLabel", .kind = K::Label, .text = "0 Гц",
         .hint = "Результирующая частота = Измеренная частота - Промежуточная", .x = 509,
         .y = 362, .font = {"Times New Roman", 16, true, false}, .fontColor = colors::Green},
        {.name = "Label7", .kind = K::Label, .text = "Период", .x = 617, .y = 366},
        {.name = "Freq_Period_JvSpinEdit", .kind = K::SpinBox, .hint = kPeriodHint, .x = 663,
         .y = 363, .width = 77, .height = 21, .spinMin = 10, .spinMax = 1000000,
         .spinValue = 50},
        {.name = "AnalisatorChart", .kind = K::Chart, .hint = kClearHint, .x = 442, .y = 387,
         .width = 300, .height = 38},
    };
}

}  // namespace

// Gives the same object on each call, so callers may keep the reference.
const WindowSpec& mainWindowSpec() {
    // Window position 100, 100 comes first, then the client size 747 by 432, then the default font
    // and its pixel size. The size has to grow with any control placed beyond it.
    static const WindowSpec spec{"Vantrel v1.2.2", 100, 100, 747, 432, "MS Sans Serif", 11};
    return spec;
}

// The single table behind every lookup. References to its entries stay good because the vector is
// const and is not changed after it is built.
const std::vector<ControlSpec>& mainWindowLayout() {
    // A function-local static is initialised on the first call, once even if several threads
    // arrive together, so other static objects can use the table during their own start.
    static const std::vector<ControlSpec> layout = buildLayout();
    return layout;
}

// Compares names exactly, including case, from the first entry on. "Label8" finds the filter
// caption, while "label8" throws. With a duplicate name the later entry could not be reached.
const ControlSpec& controlSpec(std::string_view name) {
    // The loop variable has to be a reference: the function returns it, and a copy would be gone
    // by then.
    for (const ControlSpec& c : mainWindowLayout()) {
        if (c.name == name) {
            return c;
        }
    }
    // The view is turned into a std::string so that it can be joined to the message. Throwing
    // makes a misspelt name show up at the lookup itself.
    throw std::out_of_range("no control named " + std::string(name));
}

// Changes every comma and nothing else: "2,5" with '.' gives "2.5", and with ',' it comes back
// unchanged. It suits single numbers, not text where a comma is punctuation.
std::string withDecimalSeparator(std::string_view text, char separator) {
    // Works on a copy, since the characters behind the view may be a string literal, which must
    // not be written to.
    std::string out(text);
    for (char& ch : out) {
        if (ch == ',') {
            ch = separator;
        }
    }
    return out;
}

}  // namespace vantrel
