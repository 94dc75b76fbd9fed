// The window's layout names the fonts of its original desktop ("MS Sans Serif" for every control,
// "Times New Roman" for the readouts). Neither exists on a Linux desktop; these substitutes have
// close metrics, so the texts keep their room in the fixed layout.
#pragma once

namespace vantrel::qt {

// Registers the substitutes with QFont; safe to call more than once.
void installFontSubstitutes();

}  // namespace vantrel::qt
