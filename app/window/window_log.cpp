#include "app/window/window_log.h"

// Debug and info messages are off unless QT_LOGGING_RULES switches them on.
Q_LOGGING_CATEGORY(vantrelLink, "vantrel.link", QtWarningMsg)
Q_LOGGING_CATEGORY(vantrelRecording, "vantrel.recording", QtWarningMsg)
