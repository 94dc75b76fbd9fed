// The controls of the main window that the behaviour reads or changes, under the names the window
// gives them. The window (Qt, app/) or a fake window (tests) owns the controls; this struct only
// points at them, and every pointer is set.
#pragma once

#include "controls/controls.h"

namespace vantrel {

struct WindowControls {
    // Logger panel.
    Label* QXLogger_Label = nullptr;
    Chart* QXLogger_OSC = nullptr;
    CheckBox* QXLogger_10bit = nullptr;
    CheckBox* QXLogger_8bit = nullptr;
    Label* QXLogger_CSR = nullptr;
    CheckBox* QXLogger_Peak = nullptr;
    CheckBox* QXLogger_CH1 = nullptr;
    CheckBox* QXLogger_CH2 = nullptr;
    SpinBox* FiltrN = nullptr;
    CheckBox* FiltrMinMax = nullptr;
    SpinBox* Logger_Period_JvSpinEdit = nullptr;
    Label* QXLogger_VCH1 = nullptr;
    Button* Logger_Signal1_Type = nullptr;
    Edit* QXLogger_LevelEdit_CH1 = nullptr;
    Label* QXLogger_VCH2 = nullptr;
    Button* Logger_Signal2_Type = nullptr;
    Edit* QXLogger_LevelEdit_CH2 = nullptr;
    Edit* QXLogger_CalibrateEdit = nullptr;
    Button* QXLogger_CalibrButton = nullptr;
    Button* QXLogger_StartStop = nullptr;
    Label* QXLogger_FileName = nullptr;
    Button* QXFrequencyMeter_StartStop = nullptr;
    Label* QXFrequencyMeter_FileName = nullptr;

    // Hidden register access panel.
    Edit* AddrEdit = nullptr;
    Edit* INDataEdit = nullptr;
    Edit* OutDataEdit = nullptr;

    // Generator panel.
    Label* QXGenerator_Label = nullptr;
    ComboBox* QXGenerator_OUT1Type = nullptr;
    CheckBox* QXGenerator_OUT1Value = nullptr;
    ComboBox* QXGenerator_OUT1Freq = nullptr;
    ComboBox* QXGenerator_OUT2Type = nullptr;
    CheckBox* QXGenerator_OUT2Value = nullptr;
    ComboBox* QXGenerator_OUT2Freq = nullptr;
    CheckBox* QXGenerator_OUT3Value = nullptr;

    // Frequency meter panel.
    Label* QXFrequencyMeter_Label = nullptr;
    Edit* QXFrequencyMeter_FreqEdit = nullptr;
    Edit* QXFrequencyMeter_PromEdit = nullptr;
    Edit* QXFrequencyMeter_CalibrateEdit = nullptr;
    Button* QXFrequencyMeter_CalibrateButton = nullptr;
    Label* QXFrequencyMeter_ResultLabel = nullptr;
    SpinBox* Freq_Period_JvSpinEdit = nullptr;
    Chart* AnalisatorChart = nullptr;

    // Timers.
    Timer* QXLogger_MainTimer = nullptr;
    Timer* QXFrequencyMeter_Timer = nullptr;
    Timer* QXLogger_ValueTimer = nullptr;
    Timer* BeepTimer = nullptr;
};

// Every field of WindowControls, for code that binds them all by name: X(field) each.
// clang-format off
#define VANTREL_WINDOW_CONTROLS(X) \
    X(QXLogger_Label) \
    X(QXLogger_OSC) \
    X(QXLogger_10bit) \
    X(QXLogger_8bit) \
    X(QXLogger_CSR) \
    X(QXLogger_Peak) \
    X(QXLogger_CH1) \
    X(QXLogger_CH2) \
    X(FiltrN) \
    X(FiltrMinMax) \
    X(Logger_Period_JvSpinEdit) \
    X(QXLogger_VCH1) \
    X(Logger_Signal1_Type) \
    X(QXLogger_LevelEdit_CH1) \
    X(QXLogger_VCH2) \
    X(Logger_Signal2_Type) \
    X(QXLogger_LevelEdit_CH2) \
    X(QXLogger_CalibrateEdit) \
    X(QXLogger_CalibrButton) \
    X(QXLogger_StartStop) \
    X(QXLogger_FileName) \
    X(QXFrequencyMeter_StartStop) \
    X(QXFrequencyMeter_FileName) \
    X(AddrEdit) \
    X(INDataEdit) \
    X(OutDataEdit) \
    X(QXGenerator_Label) \
    X(QXGenerator_OUT1Type) \
    X(QXGenerator_OUT1Value) \
    X(QXGenerator_OUT1Freq) \
    X(QXGenerator_OUT2Type) \
    X(QXGenerator_OUT2Value) \
    X(QXGenerator_OUT2Freq) \
    X(QXGenerator_OUT3Value) \
    X(QXFrequencyMeter_Label) \
    X(QXFrequencyMeter_FreqEdit) \
    X(QXFrequencyMeter_PromEdit) \
    X(QXFrequencyMeter_CalibrateEdit) \
    X(QXFrequencyMeter_CalibrateButton) \
    X(QXFrequencyMeter_ResultLabel) \
    X(Freq_Period_JvSpinEdit) \
    X(AnalisatorChart) \
    X(QXLogger_MainTimer) \
    X(QXFrequencyMeter_Timer) \
    X(QXLogger_ValueTimer) \
    X(BeepTimer)
// clang-format on

// Services the behaviour uses beside the controls.
class Clock;
class Beeper;
class Locale;
class ErrorDisplay;
struct WindowServices {
    Clock* clock = nullptr;
    Beeper* beeper = nullptr;
    Locale* locale = nullptr;
    ErrorDisplay* errors = nullptr;
};

}  // namespace vantrel
