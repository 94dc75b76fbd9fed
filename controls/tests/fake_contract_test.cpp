// The control contract on the fakes: the fakes behave as the window's controls do.
#include <memory>
#include <vector>

#include "controls/contract/control_contract.h"
#include "controls/fake_controls.h"

namespace vantrel {
namespace {

// Makes the controls a contract test asks for and plays the user on them. The test sees only the
// interfaces; the user actions and most of the reads cast back to the fake type with static_cast,
// which checks nothing at run time. So pass in only controls that are fakes of the matching kind,
// such as those this maker handed out.
class FakeControlMaker : public contract::ControlMaker {
  public:
    Label& label(const std::string& caption, Color layoutColor) override {
        auto& l = own<FakeLabel>();
        l.setCaption(caption);
        l.setLayoutColor(layoutColor);
        return l;
    }
    Edit& edit(const std::string& text, Color normalColor) override {
        auto& e = own<FakeEdit>();
        e.initText(text);
        e.setNormalColor(normalColor);
        return e;
    }
    CheckBox& checkBox() override { return own<FakeCheckBox>(); }
    Button& button(const std::string& caption) override {
        auto& b = own<FakeButton>();
        b.setCaption(caption);
        return b;
    }
    SpinBox& spinBox(int minimum, int maximum, int value) override {
        auto& s = own<FakeSpinBox>();
        s.init(minimum, maximum, value);
        return s;
    }
    ComboBox& comboBox(const std::vector<std::string>& items, const std::string& text) override {
        auto& c = own<FakeComboBox>();
        c.setItems(items);
        c.initText(text);
        // Selects the first item equal to the text, so for items a, b, b and text b the index is
        // 1. If no item matches, the loop sets no index and the box is left as initText made it.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] == text) {
                c.setItemIndex(static_cast<int>(i));
                break;
            }
        }
        return c;
    }
    Timer& timer(int interval, bool enabled) override {
        auto& t = own<FakeTimer>();
        // The interval goes in first, so the timer is not enabled before it has the one asked for.
        t.setInterval(interval);
        t.setEnabled(enabled);
        return t;
    }

    void click(CheckBox& box) override { static_cast<FakeCheckBox&>(box).click(); }
    void click(Button& button) override { static_cast<FakeButton&>(button).click(); }
    void type(Edit& edit, const std::string& text) override {
        // Typing replaces the old text and then grows it one char at a time, so a change handler
        // meets the unfinished states too: "5,0" is set as "", "5", "5," and "5,0". An empty text
        // does only the clearing.
        edit.setText("");
        for (std::size_t n = 1; n <= text.size(); ++n) {
            edit.setText(text.substr(0, n));
        }
    }
    void choose(ComboBox& box, int index) override {
        static_cast<FakeComboBox&>(box).choose(index);
    }
    void type(ComboBox& box, const std::string& text) override {
        static_cast<FakeComboBox&>(box).type(text);
    }
    void enter(ComboBox& box) override { static_cast<FakeComboBox&>(box).enter(); }
    Color shownTextColor(const Edit& edit) override {
        return static_cast<const FakeEdit&>(edit).textColor();
    }
    Color shownCaptionColor(const Label& label) override {
        return static_cast<const FakeLabel&>(label).shownColor();
    }
    void letTimePass(Timer& timer) override {
        // Time is simulated by three direct ticks; nothing waits, and the interval plays no part
        // in this loop.
        for (int tick = 0; tick < 3; ++tick) {
            static_cast<FakeTimer&>(timer).fire();
        }
    }

    Chart& chart(int seriesCount) override {
        auto& c = own<FakeChart>();
        c.init(seriesCount);
        return c;
    }
    void doubleClick(Chart& chart) override { fake(chart).dblClick(); }
    void toggleHold(Chart& chart) override { fake(chart).toggleHold(); }
    void moveMouse(Chart& chart, double x) override { fake(chart).moveMouse(x); }
    void leaveMouse(Chart& chart) override { fake(chart).leaveMouse(); }
    // moveMouse hands x on unchanged, with no pixel grid to round it, so no tolerance is needed.
    double mouseResolution(Chart&) override { return 0.0; }
    std::vector<std::pair<double, double>> shownPoints(Chart& chart, int series) override {
        std::vector<std::pair<double, double>> points;
        const std::vector<double>& ys = fake(chart).series(series).points;
        // A point's X is its index in the series: values 7 and 8 come back as (0, 7) and (1, 8).
        for (std::size_t x = 0; x < ys.size(); ++x) {
            points.emplace_back(static_cast<double>(x), ys[x]);
        }
        return points;
    }
    bool shownHeld(Chart& chart) override { return fake(chart).shownHeld; }
    std::optional<double> shownCursorX(Chart& chart) override {
        const FakeChart& c = fake(chart);
        // cursorX counts only while the cursor is shown, so a hidden cursor gives no position.
        return c.cursorShown ? std::optional<double>(c.cursorX) : std::nullopt;
    }

  private:
    static FakeChart& fake(Chart& chart) { return static_cast<FakeChart&>(chart); }
    template <class T>
    T& own() {
        // Each control has its own heap allocation, so references given out earlier stay valid
        // when the vector grows. They end with the maker.
        m_controls.push_back(std::make_unique<T>());
        return static_cast<T&>(*m_controls.back());
    }
    std::vector<std::unique_ptr<Control>> m_controls;
};

// The lambda builds a new maker on each call, so controls from one call are not shared with the
// next.
INSTANTIATE_CONTROL_CONTRACT(Fakes, [] { return std::make_unique<FakeControlMaker>(); });

}  // namespace
}  // namespace vantrel
