// The notice that an instrument is plugged in but this user may not open its hidraw node, with
// the text of app/hid/access_advice.h (which says what it tells), in a message box that does not
// stop the event loop.
#pragma once

#include <string>

#include "app/hid/access_advice.h"

class QMessageBox;
class QWidget;

namespace vantrel::qt {

using hid::AccessRefusedText;
using hid::FindRule;
using hid::RulePlaces;

// Opens the notice over `parent` and returns at once; the box deletes itself when closed.
QMessageBox* ShowAccessRefused(QWidget* parent, const std::string& devnode, int error);

}  // namespace vantrel::qt
