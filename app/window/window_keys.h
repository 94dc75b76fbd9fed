// The main window's own keys: Ctrl+Q closes it (the program ends, as with the close button),
// F1 opens the manual page: the desktop's help viewer for "man:vantrel(1)", or where none takes
// it, the checkout's README (a program of a build tree on a desktop without a help viewer).
#pragma once

#include <QStringList>

class QWidget;

namespace vantrel::qt {

// The README files F1 falls back on, in the order tried.
QStringList ReadmeCandidates();

// Adds both keys to the window; they work wherever the focus is in it.
void AddWindowKeys(QWidget& window);

}  // namespace vantrel::qt
