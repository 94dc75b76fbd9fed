// The window's layout names the fonts of its original desktop ("MS Sans Serif" for every control,
// "Times New Roman" for the readouts). Neither exists on a Linux desktop; these substitutes have
// close metrics, so the texts keep their room in the fixed layout.
#pragma once

#include <QString>

namespace vantrel::qt {

// Registers the substitutes with QFont; safe to call more than once.
void InstallFontSubstitutes();

// The family a font asking for `family` is drawn with: `family` itself when this machine has it,
// else the first of its substitutes that it has (the one Qt would take), else `family` (Qt's own
// search then goes on as ever). A font that asks for an installed family directly is found at
// once: for a family it does not have, Qt first sorts every font of the machine by likeness to
// build a list of fallbacks (about a millisecond for each font at start-up), even when a
// substitute is there. Needs the application object; the answers are kept.
QString InstalledFamily(const QString& family);

}  // namespace vantrel::qt
