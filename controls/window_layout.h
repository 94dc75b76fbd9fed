// The stored layout of the main window: every control with its kind, text at start, hint, place,
// font, colours and visibility. The Qt window builds its widgets from this table and the fake
// window of the tests takes the same values at start. Places are in client pixels.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "controls/controls.h"

namespace vantrel {

enum class ControlKind { Label, Edit, CheckBox, Button, SpinBox, ComboBox, Chart };

struct FontSpec {
    std::string_view family;  // empty: the window's default font
    int pixelSize = 0;        // 0: the default size
    bool bold = false;
    bool italic = false;
};

struct ControlSpec {
    std::string_view name;
    ControlKind kind;
    std::string_view text{};  // caption, edit text or first item; for a spin box unused
    std::string_view hint{};
    int x = 0, y = 0;
    int width = 0, height = 0;  // 0 x 0: a label that sizes itself to its text
    FontSpec font{};
    std::optional<Color> fontColor{};
    std::optional<Color> background{};
    bool visible = true;
    // The text is a decimal number written with a comma; the window writes it with the user's
    // decimal separator instead.
    bool decimalText = false;
    int spinMin = 0, spinMax = 0, spinValue = 0;
    std::vector<std::string_view> items{};  // drop-down items of the layout
};

struct WindowSpec {
    std::string_view caption;
    int left, top, clientWidth, clientHeight;
    std::string_view defaultFontFamily;
    int defaultFontPixels;
};

const WindowSpec& mainWindowSpec();
const std::vector<ControlSpec>& mainWindowLayout();
// The entry of the named control; throws std::out_of_range for an unknown name.
const ControlSpec& controlSpec(std::string_view name);

// A decimal text of the layout written with the given separator ("5,0" -> "5.0").
std::string withDecimalSeparator(std::string_view text, char separator);

}  // namespace vantrel
