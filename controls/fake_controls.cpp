#include "controls/fake_controls.h"

#include "controls/window_layout.h"

namespace vantrel {

namespace {

void init(FakeLabel& l, std::string_view name) {
    const ControlSpec& s = controlSpec(name);
    l.setCaption(std::string(s.text));
    l.setLayoutColor(s.fontColor.value_or(colors::Black));
}

void init(FakeEdit& e, std::string_view name, char separator) {
    const ControlSpec& s = controlSpec(name);
    e.initText(s.decimalText ? withDecimalSeparator(s.text, separator) : std::string(s.text));
}

void init(FakeButton& b, std::string_view name) {
    b.setCaption(std::string(controlSpec(name).text));
}

void init(FakeSpinBox& sp, std::string_view name) {
    const ControlSpec& s = controlSpec(name);
    sp.init(s.spinMin, s.spinMax, s.spinValue);
}

void init(FakeComboBox& c, std::string_view name) {
    const ControlSpec& s = controlSpec(name);
    std::vector<std::string> items(s.items.begin(), s.items.end());
    c.setItems(items);
    c.initText(std::string(s.text));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == s.text) {
            c.setItemIndex(static_cast<int>(i));
        }
    }
}

}  // namespace

#define VANTREL_INIT(name, ...) init(name, #name __VA_OPT__(, ) __VA_ARGS__)

FakeWindow::FakeWindow(char decimalSeparator) : locale(decimalSeparator) {
    VANTREL_INIT(QXLogger_Label);
    VANTREL_INIT(QXLogger_CSR);
    VANTREL_INIT(QXLogger_VCH1);
    VANTREL_INIT(QXLogger_VCH2);
    VANTREL_INIT(QXLogger_FileName);
    VANTREL_INIT(QXFrequencyMeter_FileName);
    VANTREL_INIT(QXGenerator_Label);
    VANTREL_INIT(QXFrequencyMeter_Label);
    VANTREL_INIT(QXFrequencyMeter_ResultLabel);
    VANTREL_INIT(FiltrN);
    VANTREL_INIT(Logger_Period_JvSpinEdit);
    VANTREL_INIT(Freq_Period_JvSpinEdit);
    VANTREL_INIT(Logger_Signal1_Type);
    VANTREL_INIT(Logger_Signal2_Type);
    VANTREL_INIT(QXLogger_CalibrButton);
    VANTREL_INIT(QXLogger_StartStop);
    VANTREL_INIT(QXFrequencyMeter_StartStop);
    VANTREL_INIT(QXFrequencyMeter_CalibrateButton);
    VANTREL_INIT(QXLogger_LevelEdit_CH1, decimalSeparator);
    VANTREL_INIT(QXLogger_LevelEdit_CH2, decimalSeparator);
    VANTREL_INIT(QXLogger_CalibrateEdit, decimalSeparator);
    VANTREL_INIT(AddrEdit, decimalSeparator);
    VANTREL_INIT(INDataEdit, decimalSeparator);
    VANTREL_INIT(OutDataEdit, decimalSeparator);
    VANTREL_INIT(QXFrequencyMeter_FreqEdit, decimalSeparator);
    VANTREL_INIT(QXFrequencyMeter_PromEdit, decimalSeparator);
    VANTREL_INIT(QXFrequencyMeter_CalibrateEdit, decimalSeparator);
    VANTREL_INIT(QXGenerator_OUT1Type);
    VANTREL_INIT(QXGenerator_OUT1Freq);
    VANTREL_INIT(QXGenerator_OUT2Type);
    VANTREL_INIT(QXGenerator_OUT2Freq);
    // The layout's timers: both polling timers disabled at 50 ms, the readout and beep timers
    // running.
    QXLogger_MainTimer.setInterval(50);
    QXFrequencyMeter_Timer.setInterval(50);
    QXLogger_ValueTimer.setInterval(500);
    QXLogger_ValueTimer.setEnabled(true);
    BeepTimer.setInterval(1000);
    BeepTimer.setEnabled(true);
}

#undef VANTREL_INIT

WindowControls FakeWindow::controls() {
    WindowControls c;
#define VANTREL_BIND(name) c.name = &name;
    VANTREL_WINDOW_CONTROLS(VANTREL_BIND)
#undef VANTREL_BIND
    return c;
}

WindowServices FakeWindow::services() {
    return {&clock, &beeper, &locale, &errors};
}

}  // namespace vantrel
