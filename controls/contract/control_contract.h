// The event rules of controls.h as one test suite per control interface, run against every
// implementation of the control layer: the fakes of the tests and the Qt adapters of the window.
// A test executable instantiates the suites with a maker of its implementation's controls:
//
//   INSTANTIATE_CONTROL_CONTRACT(Fakes, [] { return std::make_unique<FakeControlMaker>(); });
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "controls/controls.h"

namespace vantrel::contract {

// Makes controls of one implementation (owned by the maker) and acts on them as the user does.
class ControlMaker {
  public:
    virtual ~ControlMaker() = default;

    // layoutColor: the colour of the layout, shown at start.
    virtual Label& label(const std::string& caption, Color layoutColor) = 0;
    // normalColor: the text colour of a text that parses.
    virtual Edit& edit(const std::string& text, Color normalColor) = 0;
    virtual CheckBox& checkBox() = 0;
    virtual Button& button(const std::string& caption) = 0;
    virtual SpinBox& spinBox(int minimum, int maximum, int value) = 0;
    // The box shows `text` at start with the item of that text selected, if there is one.
    virtual ComboBox& comboBox(const std::vector<std::string>& items, const std::string& text) = 0;
    virtual Timer& timer(int interval, bool enabled) = 0;

    // The user's actions.
    virtual void click(CheckBox& box) = 0;
    virtual void click(Button& button) = 0;
    // Clears the edit, then types the text one character after the other.
    virtual void type(Edit& edit, const std::string& text) = 0;
    virtual void choose(ComboBox& box, int index) = 0;
    // Types over the box's text: clears it, then types the text one character after the other.
    virtual void type(ComboBox& box, const std::string& text) = 0;
    // Ends the typing with Enter.
    virtual void enter(ComboBox& box) = 0;
    // What the user sees: the colour the edit's text is shown in.
    virtual Color shownTextColor(const Edit& edit) = 0;
    // What the user sees: the colour the label's caption is shown in.
    virtual Color shownCaptionColor(const Label& label) = 0;
    // Gives a timer of an interval up to 10 ms the time to tick several times, if it runs.
    virtual void letTimePass(Timer& timer) = 0;

    // A chart of `seriesCount` empty series, whose bottom axis shows at least X = 0 to 500. With
    // two or more, series 1 is drawn as pairs (two points an answer, SeriesStyle::pairs).
    virtual Chart& chart(int seriesCount) = 0;
    // The user's actions on a chart: a double click; the "Пауза" entry; the mouse over the
    // plotting area at bottom-axis coordinate x; the mouse leaving it.
    virtual void doubleClick(Chart& chart) = 0;
    virtual void toggleHold(Chart& chart) = 0;
    virtual void moveMouse(Chart& chart, double x) = 0;
    virtual void leaveMouse(Chart& chart) = 0;
    // The smallest difference of bottom-axis coordinates the mouse can make (a pixel's worth).
    virtual double mouseResolution(Chart& chart) = 0;
    // What the user sees: the points a series draws, (X, Y) in order; whether the hold mark
    // shows; the cursor line's X while the cursor readout shows.
    virtual std::vector<std::pair<double, double>> shownPoints(Chart& chart, int series) = 0;
    virtual bool shownHeld(Chart& chart) = 0;
    virtual std::optional<double> shownCursorX(Chart& chart) = 0;
};

struct Implementation {
    std::string name;
    std::function<std::unique_ptr<ControlMaker>()> make;
};

inline void PrintTo(const Implementation& implementation, std::ostream* os) {
    *os << implementation.name;
}

class ControlContract : public ::testing::TestWithParam<Implementation> {
  protected:
    ControlContract() : maker(GetParam().make()) {}
    std::unique_ptr<ControlMaker> maker;
};

// One suite per control interface.
class LabelContract : public ControlContract {};
class EditContract : public ControlContract {};
class CheckBoxContract : public ControlContract {};
class ButtonContract : public ControlContract {};
class SpinBoxContract : public ControlContract {};
class ComboBoxContract : public ControlContract {};
class TimerContract : public ControlContract {};
class ChartContract : public ControlContract {};

// Names the suites' cases after the implementation.
inline std::string ImplementationName(const ::testing::TestParamInfo<Implementation>& info) {
    return info.param.name;
}

}  // namespace vantrel::contract

#define VANTREL_CONTRACT_SUITE(name, suite, makeFunction)                                         \
    using ::vantrel::contract::suite;                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                     \
        name, suite, ::testing::Values(::vantrel::contract::Implementation{#name, makeFunction}), \
        ::vantrel::contract::ImplementationName)

// Runs every suite on the controls of makeFunction (a function returning a
// std::unique_ptr<ControlMaker>).
#define INSTANTIATE_CONTROL_CONTRACT(name, makeFunction)          \
    VANTREL_CONTRACT_SUITE(name, LabelContract, makeFunction);    \
    VANTREL_CONTRACT_SUITE(name, EditContract, makeFunction);     \
    VANTREL_CONTRACT_SUITE(name, CheckBoxContract, makeFunction); \
    VANTREL_CONTRACT_SUITE(name, ButtonContract, makeFunction);   \
    VANTREL_CONTRACT_SUITE(name, SpinBoxContract, makeFunction);  \
    VANTREL_CONTRACT_SUITE(name, ComboBoxContract, makeFunction); \
    VANTREL_CONTRACT_SUITE(name, TimerContract, makeFunction);    \
    VANTREL_CONTRACT_SUITE(name, ChartContract, makeFunction)
