#include "app/hid/hid_log.h"

// Debug and info messages are off unless QT_LOGGING_RULES switches them on.
Q_LOGGING_CATEGORY(vantrelHid, "vantrel.hid", QtWarningMsg)
