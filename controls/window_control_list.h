// The one list of the main window's controls that the behaviour reads or changes: the interface
// kind (controls.h) and the name the window gives the control, once each. The WindowControls
// struct, the Qt window's binding and the fake window's members are generated from it, and the
// layout table (window_layout.cpp) holds each control's place and values at start under the same
// name. Adding a control means one line here and one entry in the layout table.
//
// X(Kind, name) per control; Kind names a class of controls.h.
#pragma once

// clang-format off
#define VANTREL_WINDOW_CONTROLS(X) \
    /* Logger panel. */ \
    X(Label, QXLogger_Label) \
    X(Chart, QXLogger_OSC) \
    X(CheckBox, QXLogger_10bit) \
    X(CheckBox, QXLogger_8bit) \
    X(Label, QXLogger_CSR) \
    X(CheckBox, QXLogger_Peak) \
    X(CheckBox, QXLogger_CH1) \
    X(CheckBox, QXLogger_CH2) \
    X(SpinBox, FiltrN) \
    X(CheckBox, FiltrMinMax) \
    X(SpinBox, Logger_Period_JvSpinEdit) \
    X(Label, QXLogger_VCH1) \
    X(Button, Logger_Signal1_Type) \
    X(Edit, QXLogger_LevelEdit_CH1) \
    X(Label, QXLogger_VCH2) \
    X(Button, Logger_Signal2_Type) \
    X(Edit, QXLogger_LevelEdit_CH2) \
    X(Edit, QXLogger_CalibrateEdit) \
    X(Button, QXLogger_CalibrButton) \
    X(Button, QXLogger_StartStop) \
    X(Label, QXLogger_FileName) \
    X(Button, QXFrequencyMeter_StartStop) \
    X(Label, QXFrequencyMeter_FileName) \
    /* Hidden register access panel. */ \
    X(Edit, AddrEdit) \
    X(Edit, INDataEdit) \
    X(Edit, OutDataEdit) \
    /* Generator panel. */ \
    X(Label, QXGenerator_Label) \
    X(ComboBox, QXGenerator_OUT1Type) \
    X(CheckBox, QXGenerator_OUT1Value) \
    X(ComboBox, QXGenerator_OUT1Freq) \
    X(ComboBox, QXGenerator_OUT2Type) \
    X(CheckBox, QXGenerator_OUT2Value) \
    X(ComboBox, QXGenerator_OUT2Freq) \
    X(CheckBox, QXGenerator_OUT3Value) \
    /* Frequency meter panel. */ \
    X(Label, QXFrequencyMeter_Label) \
    X(Edit, QXFrequencyMeter_FreqEdit) \
    X(Edit, QXFrequencyMeter_PromEdit) \
    X(Edit, QXFrequencyMeter_CalibrateEdit) \
    X(Button, QXFrequencyMeter_CalibrateButton) \
    X(Label, QXFrequencyMeter_ResultLabel) \
    X(SpinBox, Freq_Period_JvSpinEdit) \
    X(Chart, AnalisatorChart) \
    /* Timers. */ \
    X(Timer, QXLogger_MainTimer) \
    X(Timer, QXFrequencyMeter_Timer) \
    X(Timer, QXLogger_ValueTimer) \
    X(Timer, BeepTimer)
// clang-format on
