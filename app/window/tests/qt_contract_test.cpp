// The control contract on the Qt adapters, on real widgets under the offscreen platform: the
// same suites the fakes pass.
#include <qcustomplot.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <memory>
#include <vector>

#include "app/window/chart_overlay.h"
#include "app/window/qt_chart.h"
#include "app/window/qt_controls.h"
#include "controls/contract/control_contract.h"

namespace vantrel::qt {
namespace {

// Types text as the keyboard does, one key press per character, over the selected text.
void typeText(QLineEdit* edit, const std::string& text) {
    // The selection makes the first character replace the old text. An empty text sends no keys,
    // so the old text stays and is merely selected.
    edit->selectAll();
    for (const QChar ch : QString::fromStdString(text)) {
        // QLineEdit inserts the text carried by the event, so one key code serves for every
        // character. Typing "12" takes the edit through "1" and then "12", as a user would.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &release);
    }
}

// Builds real widgets under one parent and wraps each in its adapter. User actions are played on
// the widget, not the adapter, so a contract test also covers the way from Qt's signals and events
// back to the adapter.
class QtControlMaker : public contract::ControlMaker {
  public:
    QtControlMaker() {
        m_parent.resize(400, 300);
        m_parent.show();
    }

    Label& label(const std::string& caption, Color layoutColor) override {
        auto* w = new QLabel(QString::fromStdString(caption), &m_parent);
        return own(std::make_unique<QtLabel>(w, QSize(0, 0), layoutColor));
    }
    Edit& edit(const std::string& text, Color normalColor) override {
        auto* w = new QLineEdit(QString::fromStdString(text), &m_parent);
        return own(std::make_unique<QtEdit>(w, normalColor));
    }
    CheckBox& checkBox() override {
        return own(std::make_unique<QtCheckBox>(new QCheckBox(&m_parent)));
    }
    Button& button(const std::string& caption) override {
        auto* w = new QPushButton(QString::fromStdString(caption), &m_parent);
        return own(std::make_unique<QtButton>(w));
    }
    SpinBox& spinBox(int minimum, int maximum, int value) override {
        return own(std::make_unique<QtSpinBox>(new QSpinBox(&m_parent), minimum, maximum, value));
    }
    ComboBox& comboBox(const std::vector<std::string>& items, const std::string& text) override {
        auto adapter = std::make_unique<QtComboBox>(new QComboBox(&m_parent));
        adapter->setItems(items);
        // The text follows the items because an empty QComboBox makes the first item added
        // current, which would replace a text set before.
        adapter->initText(QString::fromStdString(text));
        return own(std::move(adapter));
    }
    Timer& timer(int interval, bool enabled) override {
        return own(std::make_unique<QtTimer>(QStringLiteral("ContractTimer"), interval, enabled));
    }

    // QAbstractButton::click() does nothing on a disabled widget, just as a real click would.
    void click(CheckBox& box) override { static_cast<QtCheckBox&>(box).widget()->click(); }
    void click(Button& button) override { static_cast<QtButton&>(button).widget()->click(); }
    void type(Edit& edit, const std::string& text) override {
        typeText(static_cast<QtEdit&>(edit).widget(), text);
    }
    // The list's choice: the item becomes current, then the box reports it activated.
    void choose(ComboBox& box, int index) override {
        QComboBox* w = static_cast<QtComboBox&>(box).widget();
        // setCurrentIndex() alone never emits activated(), which Qt keeps for a choice by the
        // user, so the next line emits it. Choosing the item that is already current is therefore
        // still reported.
        w->setCurrentIndex(index);
        emit w->activated(index);
    }
    void type(ComboBox& box, const std::string& text) override {
        // lineEdit() is null unless the box is editable; this and enter() both rely on an editable
        // one.
        typeText(static_cast<QtComboBox&>(box).widget()->lineEdit(), text);
    }
    void enter(ComboBox& box) override {
        QTest::keyClick(static_cast<QtComboBox&>(box).widget()->lineEdit(), Qt::Key_Return);
    }
    Color shownTextColor(const Edit& edit) override {
        return FromQColor(
            static_cast<const QtEdit&>(edit).widget()->palette().color(QPalette::Text));
    }
    Color shownCaptionColor(const Label& label) override {
        return FromQColor(
            static_cast<const QtLabel&>(label).widget()->palette().color(QPalette::WindowText));
    }
    // Qt timers fire only from the event loop, which qWait() runs. An interval has to be well
    // under 60 ms to be seen firing here.
    void letTimePass(Timer&) override { QTest::qWait(60); }

    // The oscilloscope's plot and axes, with series of the given count (series 1 of pairs).
    Chart& chart(int seriesCount) override {
        auto* plot = new QCustomPlot(&m_parent);
        plot->resize(518, 252);
        SetUpOscilloscope(*plot);
        std::vector<SeriesStyle> styles;
        styles.reserve(static_cast<std::size_t>(seriesCount));
        for (int i = 0; i < seriesCount; ++i) {
            // With a count of 3, series 0, 1 and 2 are made and only series 1 holds pairs; with a
            // count of 1 none does.
            styles.push_back(
                {QStringLiteral("series %1").arg(i), Qt::red, 1, SeriesLayer::Traces, i == 1});
        }
        QtChart& chart = own(std::make_unique<QtChart>(plot, styles));
        // A child added to a parent already on show stays hidden until it is shown itself. The
        // replot then lays out the axis rect, whose pixels the mouse helpers below depend on.
        plot->show();
        plot->replot();
        return chart;
    }
    void doubleClick(Chart& chart) override {
        QCustomPlot* plot = qt(chart).plot();
        QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, plot->axisRect()->rect().center());
    }
    void toggleHold(Chart& chart) override { qt(chart).overlay()->holdAction()->trigger(); }
    void moveMouse(Chart& chart, double x) override {
        QCustomPlot* plot = qt(chart).plot();
        const QPointF pos(plot->xAxis->coordToPixel(x), plot->axisRect()->rect().center().y());
        // QApplication drops a move with no button held unless the widget tracks the mouse, which
        // QCustomPlot turns on for itself.
        QMouseEvent move(QEvent::MouseMove, pos, plot->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
    }
    void leaveMouse(Chart& chart) override {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(qt(chart).plot(), &leave);
    }
    double mouseResolution(Chart& chart) override {
        QCustomPlot* plot = qt(chart).plot();
        // Axis units per pixel: a range of 10 across 500 pixels gives 0.02, the finest step a
        // mouse position can tell apart.
        return plot->xAxis->range().size() / plot->axisRect()->width();
    }
    std::vector<std::pair<double, double>> shownPoints(Chart& chart, int series) override {
        std::vector<std::pair<double, double>> points;
        const QCPGraph* graph = qt(chart).series(series).graph();
        // Reads the graph's data, not its pixels; QCustomPlot keeps it sorted by key, so points
        // come in key order rather than the order they were added.
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
            points.emplace_back(it->key, it->value);
        }
        return points;
    }
    bool shownHeld(Chart& chart) override { return qt(chart).overlay()->heldMarkVisible(); }
    std::optional<double> shownCursorX(Chart& chart) override {
        const ChartOverlay* overlay = qt(chart).overlay();
        // Empty means no cursor is shown, which keeps that apart from a cursor standing at 0.
        return overlay->cursorVisible() ? std::optional<double>(overlay->cursorX()) : std::nullopt;
    }

  private:
    // Unchecked cast: it holds only for charts made by chart() above, and the casts of the other
    // controls rest on the same rule.
    static QtChart& qt(Chart& chart) { return static_cast<QtChart&>(chart); }
    template <class T>
    T& own(std::unique_ptr<T> control) {
        // The reference is taken before the pointer moves away. It stays valid as the vector
        // grows, since only the pointers are relocated, and lasts as long as the maker.
        T& ref = *control;
        m_controls.push_back(std::move(control));
        return ref;
    }
    QWidget m_parent;  // owns the widgets; the adapters go first
    // Must stay declared after m_parent: members are destroyed in reverse order, and swapping the
    // two would leave adapters pointing at deleted widgets.
    std::vector<std::unique_ptr<Control>> m_controls;
};

// A factory is passed, not a maker, because this line runs before main() and a QWidget cannot be
// built until a QApplication exists.
INSTANTIATE_CONTROL_CONTRACT(QtAdapters, [] { return std::make_unique<QtControlMaker>(); });

}  // namespace
}  // namespace vantrel::qt

int main(int argc, char** argv) {
    // Has to come before the QApplication, which loads the platform plugin as it is constructed. A
    // platform already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
