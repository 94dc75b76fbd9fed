// The notice that an instrument is plugged in but this user may not open its hidraw node: which
// node, the system's reason, and the three commands that install the udev rule (as the README
// gives them). Shown in a message box that does not stop the event loop.
#pragma once

#include <string>

class QMessageBox;
class QWidget;

namespace vantrel::qt {

std::string AccessRefusedText(const std::string& devnode, int error);

// Opens the notice over `parent` and returns at once; the box deletes itself when closed.
QMessageBox* ShowAccessRefused(QWidget* parent, const std::string& devnode, int error);

}  // namespace vantrel::qt
