/*
 * Fills the window's fakes from the layout and hands out pointers to them. The constructor runs
 * one init() overload per listed control, chosen by the fake's type; controls() and services()
 * then expose the same objects, so a test and the code it drives share state.
 */
#include "controls/fake_controls.h"

#include "controls/window_layout.h"

namespace vantrel {

namespace {

// The layout's values at start, one overload per kind of fake.
void init(FakeLabel& l, const ControlLayout& s, char) {
    l.setCaption(std::string(s.text));
    l.setHint(std::string(s.hint));
    l.setLayoutColor(s.fontColor.value_or(colors::Black));
    l.setHint(std::string(s.hint));
}

void init(FakeEdit& e, const ControlLayout& s, char separator) {
    e.setNormalColor(s.fontColor.value_or(colors::Black));
    e.initText(s.decimalText ? WithDecimalSeparator(s.text, separator) : std::string(s.text));
}

void init(FakeCheckBox&, const ControlLayout&, char) {}

void init(FakeButton& b, const ControlLayout& s, char) {
    b.setCaption(std::string(s.text));
    b.setHint(std::string(s.hint));
}

void init(FakeSpinBox& sp, const ControlLayout& s, char) {
    // Clamped, not rejected: with a range of 1 to 10, a layout value of 20 starts as 10.
    sp.init(s.spinMin, s.spinMax, s.spinValue);
}

void init(FakeComboBox& c, const ControlLayout& s, char) {
    std::vector<std::string> items(s.items.begin(), s.items.end());
    c.setItems(items);
    // Set before the search, so a text that matches no item still shows, with index -1.
    c.initText(std::string(s.text));
    c.setHint(std::string(s.hint));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == s.text) {
            c.setItemIndex(static_cast<int>(i));
        }
    }
}

void init(FakeChart& c, const ControlLayout& s, char) {
    c.init(s.seriesCount);
}

void init(FakeTimer& t, const ControlLayout& s, char) {
    t.setInterval(s.interval);
    t.setEnabled(s.enabled);
}

}  // namespace

FakeWindow::FakeWindow(char decimalSeparator) : locale(decimalSeparator) {
// The member's own name is the layout key, so renaming a control means renaming both.
#define VANTREL_INIT(Kind, name) init(name, LayoutOf(#name), decimalSeparator);
    VANTREL_WINDOW_CONTROLS(VANTREL_INIT)
#undef VANTREL_INIT
}

WindowControls FakeWindow::controls() {
    WindowControls c;
// Points into this window, which must outlive the returned struct.
#define VANTREL_BIND(Kind, name) c.name = &(name);
    VANTREL_WINDOW_CONTROLS(VANTREL_BIND)
#undef VANTREL_BIND
    return c;
}

WindowServices FakeWindow::services() {
    return {&clock, &beeper, &locale, &errors};
}

}  // namespace vantrel
