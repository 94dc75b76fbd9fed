// The logging category of the real HID service, "vantrel.hid": every node it could not open,
// every string it could not read, every transfer that failed and every node gone. Quiet unless
// switched on, e.g. QT_LOGGING_RULES="vantrel.hid.debug=true" (or "vantrel.*.debug=true").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(vantrelHid)
