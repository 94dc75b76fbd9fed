#include "app/window/qt_services.h"

#include <canberra.h>

#include <time.h>
#include <algorithm>

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QMessageBox>
#include <QString>

#include "app/window/vantrel_application.h"

namespace vantrel::qt {

namespace {

// The broken-down local time and the milliseconds of now. localtime_r, unlike localtime and
// QDateTime, does not look at the time-zone file again at every call.
struct tm localNow(int& millisecond) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return local;
}

}  // namespace

LocalDateTime QtClock::now() {
    int ms = 0;
    const struct tm t = localNow(ms);
    // A leap second (tm_sec 60) is shown as the last second of its minute.
    return LocalDateTime{LocalDate{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday},
                         LocalTime{t.tm_hour, t.tm_min, std::min(t.tm_sec, 59), ms}};
}

CanberraBeeper::CanberraBeeper() {
    if (ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Vantrel", CA_PROP_APPLICATION_ID,
                            "vantrel", nullptr);
}

CanberraBeeper::~CanberraBeeper() {
    if (m_context != nullptr) {
        ca_context_destroy(m_context);
    }
}

void CanberraBeeper::beep() {
    // Id 0 for every sound: alarms may overlap, nothing ever cancels them.
    if (m_context != nullptr &&
        ca_context_play(m_context, 0, CA_PROP_EVENT_ID, "dialog-error", CA_PROP_EVENT_DESCRIPTION,
                        "Level alarm", nullptr) == CA_SUCCESS) {
        return;
    }
    QApplication::beep();
}

QtLocale::QtLocale()
    : m_separator(QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.') {}

void MessageBoxErrorDisplay::showError(const std::string& message) {
    QWidget* parent = m_parent != nullptr ? m_parent : QApplication::activeWindow();
    QMessageBox::critical(parent, QApplication::applicationDisplayName(),
                          QString::fromStdString(message));
}

void StandardErrorDisplay::showError(const std::string& message) {
    VantrelApplication::showStandardError(message);
}

}  // namespace vantrel::qt
