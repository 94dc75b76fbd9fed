/*
 * Builds the bench window's controls from the simulated bench's current state, writes each edit
 * back to the models and polls the bench for changes made elsewhere. A click on a plug or wedge
 * button goes to the bench and then through refresh(), which repaints the buttons from what the
 * bench reports; the timer takes the same path every 250 ms. Signal edits go one way, from the
 * editors to the models, and refresh() never rewrites the editors. Plug state lives in the bench,
 * while the wedge flags are the window's own record. The button and flag arrays are indexed by the
 * instrument kind's numeric value.
 */
#include "app/demo/bench_window.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "sim/sim_bench.h"

namespace vantrel::demo {
namespace {

// The order here gives the columns of the plug buttons. The arrays are indexed by the enum's value
// instead, so reordering this list moves buttons without mixing up their state.
constexpr std::array<InstrumentKind, kInstrumentKinds> kKinds = {
    InstrumentKind::Logger, InstrumentKind::Generator, InstrumentKind::FreqMeter};

const char* titleOf(InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Logger:
            return "Logger";
        case InstrumentKind::Generator:
            return "Generator";
        case InstrumentKind::FreqMeter:
            break;
    }
    // Reached by the frequency meter's break, and by any kind that has no case above.
    return "Frequency meter";
}

// The range and decimals go in before the value, because the box clamps and rounds what it is
// given: under Qt's default maximum of 99.99, the meter's starting 1000 Hz would become 99.99. The
// box has no parent until a layout adopts it.
QDoubleSpinBox* spin(double min, double max, double value, int decimals, const QString& suffix) {
    auto* box = new QDoubleSpinBox;
    box->setRange(min, max);
    box->setDecimals(decimals);
    box->setValue(value);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);  // apply a typed value once, not per keystroke
    return box;
}

// The frequency counts only for a square output, and zero or less there reads as a stopped timer.
// A square output at 1000 Hz gives "square wave, 1000.000 Hz".
QString describe(const sim::OutputSignal& s) {
    if (!s.square) {
        return s.high ? QStringLiteral("level HIGH") : QStringLiteral("level LOW");
    }
    if (s.frequencyHz <= 0.0) {
        return QStringLiteral("timer stopped");
    }
    return QStringLiteral("square wave, %1 Hz").arg(s.frequencyHz, 0, 'f', 3);
}

// How often the window looks at the bench: instruments may vanish by themselves, and the
// generator changes its output when the main window sends it a control frame.
constexpr int kRefreshMs = 250;

}  // namespace

// The builders must run before refresh(), which dereferences the buttons and the label they
// create. The direct call at the end fills in the button texts, which would otherwise stay blank
// until the timer first fires. Row 3 is empty and takes the spare height.
BenchWindow::BenchWindow(sim::SimBench& bench, QWidget* parent) : QWidget(parent), m_bench(bench) {
    setWindowTitle(QStringLiteral("Vantrel demo bench"));
    // The two logger inputs side by side: the window stays lower than the main window's
    // screen space below its top, instead of reaching the bottom edge of a laptop's screen.
    auto* layout = new QGridLayout(this);
    layout->addWidget(buildPlugs(), 0, 0, 1, 2);
    layout->addWidget(buildLoggerInput(1), 1, 0);
    layout->addWidget(buildLoggerInput(2), 1, 1);
    layout->addWidget(buildMeterInput(), 2, 0, 1, 2);
    layout->setRowStretch(3, 1);

    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &BenchWindow::refresh);
    m_refreshTimer->start(kRefreshMs);
    refresh();
}

void BenchWindow::keepOnScreen() {
    constexpr int kMargin = 16;
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect free = screen->availableGeometry().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QRect frame = frameGeometry();
    QPoint to = frame.topLeft();
    // QRect::right() is the last column inside the rectangle, hence the + 1. On a screen with free
    // columns 0 to 1919, free.right() is 1903, so a frame 400 wide may start at 1504 at most, and
    // one at 1700 moves there. The outer max wins when the frame is larger than the free area,
    // keeping its left and top edges visible.
    to.setX(std::max(free.left(), std::min(to.x(), free.right() + 1 - frame.width())));
    to.setY(std::max(free.top(), std::min(to.y(), free.bottom() + 1 - frame.height())));
    if (to != frame.topLeft()) {
        move(to);
    }
}

QWidget* BenchWindow::buildPlugs() {
    auto* group = new QGroupBox(QStringLiteral("USB"));
    auto* grid = new QGridLayout(group);
    int column = 0;
    for (InstrumentKind kind : kKinds) {
        auto* button = new QPushButton;
        button->setCheckable(true);
        // Connected to clicked, not toggled: refresh() calls setChecked(), which emits toggled, so
        // the repaint itself would plug or unplug the instrument.
        connect(button, &QPushButton::clicked, this, [this, kind] { togglePlug(kind); });
        m_plugButtons[static_cast<std::size_t>(kind)] = button;
        auto* wedge = new QPushButton;
        wedge->setCheckable(true);
        connect(wedge, &QPushButton::clicked, this, [this, kind] { toggleWedge(kind); });
        m_wedgeButtons[static_cast<std::size_t>(kind)] = wedge;
        grid->addWidget(button, 0, column);
        grid->addWidget(wedge, 1, column);
        ++column;
    }
    return group;
}

// Inputs are numbered from 1, the editors from 0. A model value outside an editor's range is shown
// at the nearest limit, but the model keeps its own until the first edit.
QWidget* BenchWindow::buildLoggerInput(int input) {
    const sim::Waveform w = m_bench.logger().input(input);
    SignalEditor& e = m_inputs[static_cast<std::size_t>(input - 1)];
    auto* group = new QGroupBox(QStringLiteral("Logger input %1").arg(input));
    auto* form = new QFormLayout(group);
    e.shape = new QComboBox;
    // The items must stay in the order of Waveform::Shape's values, since the index is cast from
    // the enum here and back to it in applyLoggerInput().
    e.shape->addItems({QStringLiteral("DC"), QStringLiteral("Sine"), QStringLiteral("Square")});
    e.shape->setCurrentIndex(static_cast<int>(w.shape));
    e.level = spin(-2.0, 10.0, w.level, 3, QStringLiteral(" V"));
    e.amplitude = spin(0.0, 10.0, w.amplitude, 3, QStringLiteral(" V"));
    e.frequency = spin(0.001, 1000.0, w.frequencyHz, 3, QStringLiteral(" Hz"));
    e.noise = spin(0.0, 1.0, w.noise, 3, QStringLiteral(" V"));
    form->addRow(QStringLiteral("Shape"), e.shape);
    form->addRow(QStringLiteral("Level"), e.level);
    form->addRow(QStringLiteral("Amplitude"), e.amplitude);
    form->addRow(QStringLiteral("Frequency"), e.frequency);
    form->addRow(QStringLiteral("Noise"), e.noise);
    auto apply = [this, input] { applyLoggerInput(input); };
    // Connected after the starting values are set, so filling the editors does not write to the
    // model.
    connect(e.shape, &QComboBox::currentIndexChanged, this, apply);
    for (QDoubleSpinBox* box : {e.level, e.amplitude, e.frequency, e.noise}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, apply);
    }
    return group;
}

QWidget* BenchWindow::buildMeterInput() {
    auto* group = new QGroupBox(QStringLiteral("Frequency meter input"));
    auto* form = new QFormLayout(group);
    m_meterFromGenerator = new QRadioButton(QStringLiteral("From generator output 1"));
    m_meterFixed = new QRadioButton(QStringLiteral("Fixed frequency"));
    m_meterFrequency = spin(0.0, 100'000'000.0, 1000.0, 1, QStringLiteral(" Hz"));
    m_generatorOutput = new QLabel;
    m_meterFromGenerator->setChecked(true);
    form->addRow(m_meterFromGenerator);
    form->addRow(QStringLiteral("Output 1 carries"), m_generatorOutput);
    form->addRow(m_meterFixed, m_meterFrequency);
    // One connection covers both radio buttons: they share a parent and exclude each other, so
    // choosing either one toggles this one.
    connect(m_meterFromGenerator, &QRadioButton::toggled, this, [this] { applyMeterInput(); });
    connect(m_meterFrequency, &QDoubleSpinBox::valueChanged, this, [this] { applyMeterInput(); });
    // The button was checked before its signal was connected, so this call makes the first
    // connection and disables the frequency box.
    applyMeterInput();
    return group;
}

void BenchWindow::applyLoggerInput(int input) {
    const SignalEditor& e = m_inputs[static_cast<std::size_t>(input - 1)];
    sim::Waveform w;
    w.shape = static_cast<sim::Waveform::Shape>(e.shape->currentIndex());
    w.level = e.level->value();
    w.amplitude = e.amplitude->value();
    w.frequencyHz = e.frequency->value();
    w.noise = e.noise->value();
    // The waveform is complete before the lock is taken, so the device worker is held up only for
    // the assignment.
    const auto lock = m_bench.logger().hold();
    m_bench.logger().setInput(input, w);
}

void BenchWindow::applyMeterInput() {
    const bool fromGenerator = m_meterFromGenerator->isChecked();
    m_meterFrequency->setEnabled(!fromGenerator);
    if (fromGenerator) {
        m_bench.connectMeterToGeneratorOutput1();
    } else {
        const auto lock = m_bench.freqMeter().hold();
        m_bench.freqMeter().setInputFrequency(m_meterFrequency->value());
    }
}

void BenchWindow::togglePlug(InstrumentKind kind) {
    // Asks the bench, not the button: an instrument may have vanished since the last refresh, and
    // the click then plugs it in again.
    if (m_bench.plugged(kind)) {
        m_bench.unplug(kind);
    } else {
        m_bench.plug(kind);
    }
    refresh();
}

void BenchWindow::toggleWedge(InstrumentKind kind) {
    bool& wedged = m_wedged[static_cast<std::size_t>(kind)];
    if (wedged) {
        m_bench.instrument(kind).release();
    } else {
        m_bench.instrument(kind).hangAtTransfer(1);
    }
    wedged = !wedged;
    refresh();
}

void BenchWindow::refresh() {
    for (InstrumentKind kind : kKinds) {
        const auto i = static_cast<std::size_t>(kind);
        QPushButton* button = m_plugButtons[i];
        const bool plugged = m_bench.plugged(kind);
        button->setChecked(plugged);
        button->setText(QStringLiteral("%1: %2").arg(
            QString::fromLatin1(titleOf(kind)),
            plugged ? QStringLiteral("plugged in") : QStringLiteral("unplugged")));
        // Unplugging ends a wedge.
        if (!plugged && m_wedged[i]) {
            // Also covers an instrument that vanished by itself. Clearing the flag makes the next
            // wedge click after replugging arm a new hang instead of releasing one that has ended.
            m_bench.instrument(kind).release();
            m_wedged[i] = false;
        }
        m_wedgeButtons[i]->setChecked(m_wedged[i]);
        m_wedgeButtons[i]->setEnabled(plugged);
        m_wedgeButtons[i]->setText(m_wedged[i] ? QStringLiteral("wedged: release")
                                               : QStringLiteral("wedge"));
    }
    // Taken after the loop, so the generator is held only while its output is read.
    const auto lock = m_bench.generator().hold();
    m_generatorOutput->setText(describe(m_bench.generator().output(1)));
}

}  // namespace vantrel::demo
