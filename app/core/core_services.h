// The platform services of controls/services.h that need no display: the local clock and the
// user's decimal separator. The window and the command-line program use the same ones.
#pragma once

#include "controls/services.h"

namespace vantrel::qt {

// The local date and time from the system clock, milliseconds included, both from one reading.
// The time zone is read once, when the first reading is taken, not at every reading: the polling
// ticks take one reading per record line.
class QtClock : public Clock {
  public:
    LocalDateTime now() override;
};

// ',' when the user's locale writes decimals with a comma, '.' otherwise.
// The decimal separator of the system locale, as it is when the object is made.
class QtLocale : public Locale {
  public:
    QtLocale();
    char decimalSeparator() const override { return m_separator; }

  private:
    char m_separator;
};

}  // namespace vantrel::qt
