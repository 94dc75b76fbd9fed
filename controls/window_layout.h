// The stored layout of the main window: every control with its kind, text at start, hint, place,
// font, colours and visibility, and the window's timers with their interval and state at start.
// The Qt window builds its widgets and timers from this table and the fake window of the tests
// takes the same values at start. Places are in client pixels.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "controls/controls.h"

namespace vantrel {

// The kinds of controls.h; a timer has no place on the window.
enum class ControlKind { Label, Edit, CheckBox, Button, SpinBox, ComboBox, Chart, Timer };

struct FontStyle {
    std::string_view family;  // empty: the window's default font
    int pixelSize = 0;        // 0: the default size
    bool bold = false;
    bool italic = false;
};

struct ControlLayout {
    std::string_view name;
    ControlKind kind;
    std::string_view text{};  // caption, edit text or first item; for a spin box unused
    std::string_view hint{};
    int x = 0, y = 0;
    int width = 0, height = 0;  // 0 x 0: a label that sizes itself to its text
    FontStyle font{};
    std::optional<Color> fontColor{};
    std::optional<Color> background{};
    bool visible = true;
    // The text is a decimal number written with a comma; the window writes it with the user's
    // decimal separator instead.
    bool decimalText = false;
    int spinMin = 0, spinMax = 0, spinValue = 0;
    std::vector<std::string_view> items{};  // drop-down items of the layout
    int seriesCount = 0;                    // line series of a chart
    int interval = 0;                       // a timer's interval, milliseconds
    bool enabled = false;                   // a timer running at start
};

struct WindowFrame {
    std::string_view caption;
    int left, top, clientWidth, clientHeight;
    std::string_view defaultFontFamily;
    int defaultFontPixels;
};

const WindowFrame& MainWindowFrame();
const std::vector<ControlLayout>& MainWindowLayout();
// The entry of the named control; throws std::out_of_range for an unknown name.
const ControlLayout& LayoutOf(std::string_view name);
// The kind of a control class of controls.h, for code generated from window_control_list.h.
template <class T>
constexpr ControlKind KindOf();
template <>
constexpr ControlKind KindOf<Label>() {
    return ControlKind::Label;
}
template <>
constexpr ControlKind KindOf<Edit>() {
    return ControlKind::Edit;
}
template <>
constexpr ControlKind KindOf<CheckBox>() {
    return ControlKind::CheckBox;
}
template <>
constexpr ControlKind KindOf<Button>() {
    return ControlKind::Button;
}
template <>
constexpr ControlKind KindOf<SpinBox>() {
    return ControlKind::SpinBox;
}
template <>
constexpr ControlKind KindOf<ComboBox>() {
    return ControlKind::ComboBox;
}
template <>
constexpr ControlKind KindOf<Chart>() {
    return ControlKind::Chart;
}
template <>
constexpr ControlKind KindOf<Timer>() {
    return ControlKind::Timer;
}

// A decimal text of the layout written with the given separator ("5,0" -> "5.0").
std::string WithDecimalSeparator(std::string_view text, char separator);

}  // namespace vantrel
