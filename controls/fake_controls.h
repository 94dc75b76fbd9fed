// In-memory implementations of the control layer for headless tests, keeping the event rules
// of controls.h. A FakeWindow owns one fake per control of the main window
// (window_control_list.h), with the layout's values at start, and hands out the WindowControls
// that point at them.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "controls/services.h"
#include "controls/window_controls.h"

namespace vantrel {

class FakeLabel : public Label {
  public:
    std::string caption() const override { return m_caption; }
    void setCaption(const std::string& text) override { m_caption = text; }
    Color fontColor() const override { return m_color; }
    void setFontColor(Color c) override { m_color = c; }
    // The colour of the layout, shown at start.
    void setLayoutColor(Color c) { m_color = c; }
    bool stale() const override { return m_stale; }
    void setStale(bool stale) override { m_stale = stale; }
    // The colour the label shows now.
    Color shownColor() const { return m_stale ? colors::Stale : m_color; }
    std::string hint() const override { return m_hintSource ? m_hintSource() : m_hint; }
    void setHint(const std::string& text) override {
        m_hintSource = {};
        m_hint = text;
    }
    void setHintSource(std::function<std::string()> source) override {
        m_hint = source();
        m_hintSource = std::move(source);
    }
    void setFrame(std::optional<Color> c) override {
        frame = c;
        ++frameChanges;
    }

    std::optional<Color> frame;
    int frameChanges = 0;  // how often setFrame() was called

    void setTextBlanked(bool blanked) override { m_blanked = blanked; }
    bool textBlanked() const override { return m_blanked; }

  private:
    bool m_blanked = false;
    std::string m_caption;
    std::string m_hint;
    std::function<std::string()> m_hintSource;
    bool m_stale = false;
    Color m_color{};
};

class FakeEdit : public Edit {
  public:
    std::string text() const override { return m_text; }
    void setText(const std::string& text) override {
        if (text == m_text) {
            return;
        }
        m_text = text;
        if (m_onChange) {
            m_onChange();
        }
    }
    // Sets the text as the layout does, without raising the change handler.
    void initText(const std::string& text) { m_text = text; }
    void setTextInvalid(bool invalid) override { m_invalid = invalid; }
    bool textInvalid() const override { return m_invalid; }
    bool stale() const override { return m_stale; }
    void setStale(bool stale) override { m_stale = stale; }
    void onChange(Handler h) override { m_onChange = std::move(h); }
    // The text colour of a text that parses, as the layout gives it.
    void setNormalColor(Color c) { m_normalColor = c; }
    // The colour the text is shown in: grey while stale, else red while invalid.
    Color textColor() const {
        return m_stale ? colors::Stale : m_invalid ? colors::Red : m_normalColor;
    }

  private:
    std::string m_text;
    bool m_invalid = false;
    Color m_normalColor{};
    bool m_stale = false;
    Handler m_onChange;
};

class FakeCheckBox : public CheckBox {
  public:
    bool checked() const override { return m_checked; }
    void setChecked(bool checked) override {
        if (checked == m_checked) {
            return;
        }
        m_checked = checked;
        ++clicks;
        if (m_onClick) {
            m_onClick();
        }
    }
    // A user's click: toggles the state, which raises the click handler.
    void click() { setChecked(!m_checked); }
    void onClick(Handler h) override { m_onClick = std::move(h); }
    int clicks = 0;  // how often the click handler was raised

  private:
    bool m_checked = false;
    Handler m_onClick;
};

class FakeButton : public Button {
  public:
    std::string caption() const override { return m_caption; }
    void setCaption(const std::string& text) override { m_caption = text; }
    void onClick(Handler h) override { m_onClick = std::move(h); }
    std::string hint() const override { return m_hint; }
    void setHint(const std::string& text) override { m_hint = text; }
    void click() {
        if (m_onClick) {
            m_onClick();
        }
    }

  private:
    std::string m_caption;
    std::string m_hint;
    Handler m_onClick;
};

// Keeps its value within minimum..maximum as the window's spin box does: a value set outside
// the range becomes the nearest bound.
class FakeSpinBox : public SpinBox {
  public:
    int value() const override { return m_value; }
    void setValue(int v) override {
        v = std::clamp(v, m_min, std::max(m_min, m_max));
        if (v == m_value) {
            return;
        }
        m_value = v;
        if (m_onChange) {
            m_onChange();
        }
    }
    int minimum() const override { return m_min; }
    int maximum() const override { return m_max; }
    void init(int min, int max, int value) {
        m_min = min;
        m_max = max;
        m_value = std::clamp(value, min, std::max(min, max));
    }
    void onChange(Handler h) override { m_onChange = std::move(h); }

  private:
    int m_value = 0, m_min = 0, m_max = 0;
    Handler m_onChange;
};

class FakeComboBox : public ComboBox {
  public:
    void setItems(const std::vector<std::string>& items) override {
        m_items = items;
        m_index = -1;
        m_typed = false;
    }
    int itemCount() const override { return static_cast<int>(m_items.size()); }
    const std::vector<std::string>& items() const { return m_items; }
    int itemIndex() const override { return m_index; }
    void setItemIndex(int index) override {
        m_typed = false;
        m_index = (index >= 0 && index < itemCount()) ? index : -1;
        if (m_index >= 0) {
            m_text = m_items[static_cast<std::size_t>(m_index)];
        }
    }
    std::string text() const override { return m_text; }
    void initText(const std::string& text) {
        m_text = text;
        m_typed = false;
    }
    void onChange(Handler h) override { m_onChange = std::move(h); }
    void onTextEntered(Handler h) override { m_onEntered = std::move(h); }
    void setTextInvalid(bool invalid) override { m_invalid = invalid; }
    bool textInvalid() const override { return m_invalid; }
    bool stale() const override { return m_stale; }
    void setStale(bool stale) override { m_stale = stale; }
    std::string hint() const override { return m_hint; }
    void setHint(const std::string& text) override { m_hint = text; }
    // A user's choice of item i from the list.
    void choose(int index) {
        setItemIndex(index);
        if (m_onChange) {
            m_onChange();
        }
    }
    // A user's typing over the box: the item of exactly that text is selected, if there is one.
    void type(const std::string& text) {
        m_text = text;
        m_index = indexOf(text);
        m_typed = true;
        if (m_onChange) {
            m_onChange();
        }
    }
    // The user presses Enter after typing: a text that is an item's is the choice of that item,
    // which the change handler has seen already; any other raises the text-entered handler.
    // Enter without typing raises nothing.
    void enter() {
        const bool typed = m_typed;
        m_typed = false;
        if (typed && m_index < 0 && m_onEntered) {
            m_onEntered();
        }
    }

  private:
    int indexOf(const std::string& text) const {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i] == text) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::vector<std::string> m_items;
    int m_index = -1;
    std::string m_text;
    bool m_typed = false;  // typed since the last choice, selection or Enter
    bool m_invalid = false;
    bool m_stale = false;
    std::string m_hint;
    Handler m_onChange;
    Handler m_onEntered;
};

class FakeTimer : public Timer {
  public:
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    int interval() const override { return m_interval; }
    void setInterval(int ms) override { m_interval = ms; }
    void onTimer(Handler h) override { m_onTimer = std::move(h); }
    // One tick, as the event loop would deliver it; nothing happens while disabled or with an
    // interval of 0 or less (the window's timer does not tick then either).
    void fire() {
        if (m_enabled && m_interval > 0 && m_onTimer) {
            m_onTimer();
        }
    }

  private:
    bool m_enabled = false;
    int m_interval = 0;
    Handler m_onTimer;
};

class FakeSeries : public ChartSeries {
  public:
    int count() const override { return static_cast<int>(points.size()); }
    void clear() override {
        points.clear();
        ++clears;
    }
    void add(double y) override { points.push_back(y); }
    std::vector<double> points;  // Y by X
    int clears = 0;
};

// The series' points are what the chart shows on the screen.
class FakeChart : public Chart {
  public:
    FakeChart() = default;
    explicit FakeChart(int seriesCount) { init(seriesCount); }
    // Makes the chart's series, empty, as the window does at start.
    void init(int seriesCount) { m_series.assign(static_cast<std::size_t>(seriesCount), {}); }
    int seriesCount() const override { return static_cast<int>(m_series.size()); }
    FakeSeries& series(int index) override { return m_series.at(static_cast<std::size_t>(index)); }
    void onDblClick(Handler h) override { m_onDblClick = std::move(h); }
    void dblClick() { run(m_onDblClick); }

    void onHoldToggle(Handler h) override { m_onHoldToggle = std::move(h); }
    void showHeld(bool held) override { shownHeld = held; }
    void onMouseMove(std::function<void(double)> h) override { m_onMouseMove = std::move(h); }
    void onMouseLeave(Handler h) override { m_onMouseLeave = std::move(h); }
    void showCursor(double x, const std::vector<std::string>& lines) override {
        cursorShown = true;
        cursorX = x;
        cursorLines = lines;
        ++cursorShows;
    }
    void hideCursor() override {
        cursorShown = false;
        cursorLines.clear();
    }

    // The user's "Пауза" (menu entry or Space key), the mouse moving to x and leaving.
    void toggleHold() { run(m_onHoldToggle); }
    void moveMouse(double x) {
        if (m_onMouseMove) {
            m_onMouseMove(x);
        }
    }
    void leaveMouse() { run(m_onMouseLeave); }

    bool shownHeld = false;
    bool cursorShown = false;
    double cursorX = 0.0;
    std::vector<std::string> cursorLines;
    int cursorShows = 0;  // how often showCursor() was called

  private:
    static void run(const Handler& h) {
        if (h) {
            h();
        }
    }

    std::vector<FakeSeries> m_series;
    Handler m_onDblClick, m_onHoldToggle, m_onMouseLeave;
    std::function<void(double)> m_onMouseMove;
};

// Fake services: a settable clock, a counting beeper, a fixed separator, a recording display.
class FakeClock : public Clock {
  public:
    // The next scripted reading if any is left (it then becomes `date` and `time`), else the
    // date and time as set.
    LocalDateTime now() override {
        ++readings;
        if (!script.empty()) {
            date = script.front().date;
            time = script.front().time;
            script.pop_front();
        }
        return LocalDateTime{date, time};
    }
    LocalDate date{2012, 9, 15};
    LocalTime time{17, 25, 46, 0};
    // Readings handed out one per now() before `date` and `time` are used again.
    std::deque<LocalDateTime> script;
    int readings = 0;
};

class FakeBeeper : public Beeper {
  public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

class FakeLocale : public Locale {
  public:
    explicit FakeLocale(char sep = ',') : separator(sep) {}
    char decimalSeparator() const override { return separator; }
    char separator;
};

class FakeErrorDisplay : public ErrorDisplay {
  public:
    void showError(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// Every control of the main window as a fake, with the layout's values at start.
class FakeWindow {
  public:
    explicit FakeWindow(char decimalSeparator = ',');
    FakeWindow(const FakeWindow&) = delete;
    FakeWindow& operator=(const FakeWindow&) = delete;

    WindowControls controls();
    WindowServices services();

#define VANTREL_FAKE_CONTROL(Kind, name) Fake##Kind name;
    VANTREL_WINDOW_CONTROLS(VANTREL_FAKE_CONTROL)
#undef VANTREL_FAKE_CONTROL

    FakeClock clock;
    FakeBeeper beeper;
    FakeLocale locale;
    FakeErrorDisplay errors;
};

}  // namespace vantrel
