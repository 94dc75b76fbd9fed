// The full-scale warning of the two voltmeter readouts. An input whose last sample is at the
// converter's highest code, 255 at 8-bit resolution and 1023 at 10-bit, may be clipped: the
// readout keeps its text, gets a frame in the input's colour, and its hint adds the line
// "вход на пределе измерения"; both go with the next sample below full scale.
//
// The codes of an input in an answer with samples, by the answer's mode:
//   8-bit                byte 3 (input 1), byte 5 (input 2)
//   8-bit, peak          bytes 3 and 4 (input 1), bytes 5 and 6 (input 2): either at the top
//   10-bit               word W1 (input 1), word W2 (input 2)
//   10-bit, peak, in N   words W1 and W2, both of input N: either at the top; the other input
//                        is not measured and never at full scale
// A word above 1023 lies beyond the converter's range and counts as full scale as well.
#pragma once

#include "texts/ui_text.h"

#include <string>

#include "controls/controls.h"
#include "link/command_frame.h"
#include "logger/logger_decode.h"

namespace vantrel {

inline constexpr int kLogger8BitTopCode = 255;
inline constexpr int kLogger10BitTopCode = 1023;
inline constexpr const char* kFullScaleHint = VANTREL_TEXT("Logger", "вход на пределе измерения");

struct FullScaleInputs {
    bool input1 = false;
    bool input2 = false;
    friend bool operator==(const FullScaleInputs&, const FullScaleInputs&) = default;
};

// Which inputs of an answer with samples are at full scale (answer bytes 3..6, as above).
FullScaleInputs FullScaleOf(LoggerMode mode, const CommandFrame& answer);

// The warning look of one readout label. The label is touched only when the state changes, so a
// tick costs nothing while an input stays below (or at) full scale.
class FullScaleWarning {
  public:
    // hint: the label's own hint; inputColor: the colour of the frame.
    FullScaleWarning(Label& label, Color inputColor, std::string hint);
    void show(bool atFullScale);
    bool shown() const { return m_shown; }

  private:
    Label& m_label;
    Color m_color;
    std::string m_hint;
    bool m_shown = false;
};

}  // namespace vantrel
