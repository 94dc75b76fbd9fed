#include "app/window/qt_services.h"

#include <canberra.h>

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QMessageBox>
#include <QString>

#include "app/window/vantrel_application.h"

namespace vantrel::qt {

LocalDate QtClock::currentDate() {
    const QDate d = QDateTime::currentDateTime().date();
    return LocalDate{d.year(), d.month(), d.day()};
}

LocalTime QtClock::currentTime() {
    const QTime t = QDateTime::currentDateTime().time();
    return LocalTime{t.hour(), t.minute(), t.second(), t.msec()};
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

char QtLocale::decimalSeparator() const {
    return QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
}

void MessageBoxErrorDisplay::showError(const std::string& message) {
    QWidget* parent = m_parent != nullptr ? m_parent : QApplication::activeWindow();
    QMessageBox::critical(parent, QApplication::applicationDisplayName(),
                          QString::fromStdString(message));
}

void StandardErrorDisplay::showError(const std::string& message) {
    VantrelApplication::showStandardError(message);
}

}  // namespace vantrel::qt
