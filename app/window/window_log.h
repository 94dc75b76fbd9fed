// The logging categories of the window's program: "vantrel.link" (devices refused by discovery,
// failed and thrown transfers, instruments gone) and "vantrel.recording" (record files that could
// not be created, writes that fail and recover). Quiet unless switched on, e.g.
// QT_LOGGING_RULES="vantrel.*.debug=true".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(vantrelLink)
Q_DECLARE_LOGGING_CATEGORY(vantrelRecording)
