// The toolkit-neutral control layer: exactly the operations the program's behaviour uses on its
// window's controls, timers and charts. The Qt adapters in app/ and the in-memory fakes in
// fake_controls.h implement it. Texts are UTF-8.
//
// Event rules every implementation keeps (the behaviour depends on them):
// - CheckBox: setChecked() that changes the state raises the click handler at once, exactly as a
//   user's click does; an assignment that leaves the state unchanged raises nothing.
// - Edit: setText() with a different text raises the change handler, as typing does.
// - ComboBox: setItemIndex() made by the program raises nothing; a user's choice or typing does.
//   Ending the typing (Enter, or leaving the box) raises the text-entered handler, unless the
//   typed text was taken as a choice of the item of that text (the change handler then runs).
// - SpinBox: setValue() with a different value raises the change handler.
// - Timer: the handler runs on the one user-interface thread; ticks never overlap.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// An RGB colour of a text or a background.
struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace colors {
inline constexpr Color Red{255, 0, 0};
inline constexpr Color Green{0, 128, 0};    // the indicator green of an attached instrument
inline constexpr Color Amber{224, 144, 0};  // a record label whose instrument sends no lines
inline constexpr Color Lime{0, 255, 0};
inline constexpr Color Blue{0, 0, 255};
inline constexpr Color Yellow{255, 255, 0};
inline constexpr Color White{255, 255, 255};
inline constexpr Color Black{0, 0, 0};
inline constexpr Color Stale{128, 128, 128};  // the grey of a readout that is no longer live
}  // namespace colors

using Handler = std::function<void()>;

// Base of every control: it is what a handler receives as its sender.
class Control {
  public:
    virtual ~Control() = default;
};

class Label : public Control {
  public:
    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& text) = 0;
    virtual Color fontColor() const = 0;
    virtual void setFontColor(Color c) = 0;
    // A stale label shows its caption in colors::Stale whatever its font colour; fontColor() and
    // setFontColor() keep working on the colour it shows again once it is no longer stale.
    virtual bool stale() const = 0;
    virtual void setStale(bool stale) = 0;
    // The text shown when the pointer rests on the label; lines separated by '\n'.
    virtual std::string hint() const = 0;
    virtual void setHint(const std::string& text) = 0;
    // For a hint that changes more often than anyone can read it (a count of lines): sets the
    // hint from `source` now, and again each time the hint is read (hint()) or is about to be
    // shown, until setHint() or another source replaces it.
    virtual void setHintSource(std::function<std::string()> source) = 0;
    // A frame of colour c drawn around the label, or none; the text and its colour stay.
    virtual void setFrame(std::optional<Color> c) = 0;
    // The dark phase of a blink: the text drawn in the colour of the background it stands on,
    // so that it vanishes; fontColor() stays the label's own colour, and setFontColor() while
    // blanked takes effect when the text shows again. False shows the text in its colour again.
    virtual void setTextBlanked(bool blanked) = 0;
    virtual bool textBlanked() const = 0;
};

class Edit : public Control {
  public:
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    // Shows the text in red (a text that does not parse) or in the edit's normal colour.
    virtual void setTextInvalid(bool invalid) = 0;
    virtual bool textInvalid() const = 0;
    // A stale edit shows its text in colors::Stale; its invalid colour shows again once it is no
    // longer stale.
    virtual bool stale() const = 0;
    virtual void setStale(bool stale) = 0;
    virtual void onChange(Handler h) = 0;
};

class CheckBox : public Control {
  public:
    virtual bool checked() const = 0;
    virtual void setChecked(bool checked) = 0;
    virtual void onClick(Handler h) = 0;
};

class Button : public Control {
  public:
    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& text) = 0;
    virtual void onClick(Handler h) = 0;
    // The text shown when the pointer rests on the button; lines separated by '\n'.
    virtual std::string hint() const = 0;
    virtual void setHint(const std::string& text) = 0;
};

// A spin box of whole numbers that keeps its value within minimum..maximum: a value set outside
// the range becomes the nearest bound, and while the user types a number outside it the box
// keeps its last value, so value() never lies outside the range.
class SpinBox : public Control {
  public:
    virtual int value() const = 0;
    virtual void setValue(int v) = 0;
    virtual int minimum() const = 0;
    virtual int maximum() const = 0;
    virtual void onChange(Handler h) = 0;
};

// The polling period a period box asks for, in milliseconds: its value within its range and
// never below 1 ms, since a period of 0 would poll without pause. The one rule of both polling
// periods; the boxes keep their values within range themselves, so this changes nothing the
// window can show, and guards the timers against a box that would not.
inline int PollingPeriodOf(const SpinBox& box) {
    const int low = box.minimum() > 1 ? box.minimum() : 1;
    const int high = box.maximum() > low ? box.maximum() : low;
    const int v = box.value();
    return v < low ? low : (v > high ? high : v);
}

// A drop-down box that also takes typed text.
class ComboBox : public Control {
  public:
    // Replaces the whole item list in one go; no item is selected afterwards.
    virtual void setItems(const std::vector<std::string>& items) = 0;
    virtual int itemCount() const = 0;
    // -1 when the text was typed over and matches no chosen item.
    virtual int itemIndex() const = 0;
    virtual void setItemIndex(int index) = 0;
    virtual std::string text() const = 0;
    virtual void onChange(Handler h) = 0;
    // The user has finished typing a text that is no item's (see the event rules above).
    virtual void onTextEntered(Handler h) = 0;
    // Shows the text in red (a typed text that does not parse) or in the normal colour.
    virtual void setTextInvalid(bool invalid) = 0;
    virtual bool textInvalid() const = 0;
    // Shows the text grey (a setting the instrument does not have), over the invalid red; the
    // text, the list and the selection stay.
    virtual bool stale() const = 0;
    virtual void setStale(bool stale) = 0;
    // The text shown when the pointer rests on the box; lines separated by '\n'.
    virtual std::string hint() const = 0;
    virtual void setHint(const std::string& text) = 0;
};

class Timer : public Control {
  public:
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual int interval() const = 0;  // milliseconds
    virtual void setInterval(int ms) = 0;
    virtual void onTimer(Handler h) = 0;
};

// One line series of a chart. Points are appended with X = the number of points held before.
class ChartSeries {
  public:
    virtual ~ChartSeries() = default;
    virtual int count() const = 0;
    virtual void clear() = 0;
    virtual void add(double y) = 0;
};

// A chart: its series, its double click, and what it draws over the series without touching
// them (the hold mark and the cursor readout).
class Chart : public Control {
  public:
    virtual int seriesCount() const = 0;
    virtual ChartSeries& series(int index) = 0;
    virtual void onDblClick(Handler h) = 0;

    // The user asks to hold the chart or to release it (the chart's "Пауза" entry, the Space
    // key while the chart has focus).
    virtual void onHoldToggle(Handler h) = 0;
    // Shows whether the chart is held: the entry checked and "ПАУЗА" in a corner, or neither.
    virtual void showHeld(bool held) = 0;
    // The mouse moved over the plotting area, to bottom-axis coordinate x; the mouse left it.
    virtual void onMouseMove(std::function<void(double x)> h) = 0;
    virtual void onMouseLeave(Handler h) = 0;
    // The cursor readout: a vertical line at bottom-axis coordinate x and a small box of text
    // lines beside it; hideCursor() takes both away.
    virtual void showCursor(double x, const std::vector<std::string>& lines) = 0;
    virtual void hideCursor() = 0;
};

}  // namespace vantrel
