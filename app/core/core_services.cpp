#include "app/core/core_services.h"

#include <algorithm>
#include <ctime>

#include <QLocale>
#include <QString>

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

QtLocale::QtLocale()
    : m_separator(QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.') {}

}  // namespace vantrel::qt
