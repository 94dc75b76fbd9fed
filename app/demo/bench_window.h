// The demo's bench: a small window beside the main one that plugs and unplugs each simulated
// instrument and sets what the instruments see: the logger's two input signals and the
// frequency meter's input (a fixed frequency, or the generator's output 1). It also wedges an
// instrument (its next transfer blocks until it is released or unplugged, as firmware that
// stops answering control transfers does) and releases it.
//
// Threads: the window runs on the user-interface thread while the instruments' transfers run on
// their device workers; every change of a model is made under the model's lock (hold()).
#pragma once

#include <QWidget>
#include <array>

#include "link/command_frame.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace vantrel::sim {
class SimBench;
}

namespace vantrel::demo {

class BenchWindow : public QWidget {
    Q_OBJECT

  public:
    // The bench must outlive the window.
    explicit BenchWindow(sim::SimBench& bench, QWidget* parent = nullptr);

    // Shows the bench as it is now: what is plugged in, what the generator's output 1 carries.
    void refresh();
    // Moves the shown window, frame included, within its screen's free area (left and up, as
    // far as needed), with a margin from its edges.
    void keepOnScreen();

  private:
    struct SignalEditor {
        QComboBox* shape = nullptr;
        QDoubleSpinBox* level = nullptr;
        QDoubleSpinBox* amplitude = nullptr;
        QDoubleSpinBox* frequency = nullptr;
        QDoubleSpinBox* noise = nullptr;
    };

    QWidget* buildPlugs();
    QWidget* buildLoggerInput(int input);
    QWidget* buildMeterInput();
    void applyLoggerInput(int input);
    void applyMeterInput();
    void togglePlug(InstrumentKind kind);
    void toggleWedge(InstrumentKind kind);

    sim::SimBench& m_bench;
    std::array<QPushButton*, kInstrumentKinds> m_plugButtons{};
    std::array<QPushButton*, kInstrumentKinds> m_wedgeButtons{};
    std::array<bool, kInstrumentKinds> m_wedged{};
    std::array<SignalEditor, 2> m_inputs{};
    QRadioButton* m_meterFixed = nullptr;
    QRadioButton* m_meterFromGenerator = nullptr;
    QDoubleSpinBox* m_meterFrequency = nullptr;
    QLabel* m_generatorOutput = nullptr;
    QTimer* m_refreshTimer = nullptr;
};

}  // namespace vantrel::demo
