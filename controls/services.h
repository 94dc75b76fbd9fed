// The few platform services the behaviour needs besides controls: local time, the alarm sound,
// the user's decimal separator and the standard error display. Implemented in app/ on Qt and
// the desktop, and by fakes in tests.
#pragma once

#include <string>

namespace vantrel {

// Local date and time, milliseconds included.
struct LocalDate {
    int year = 0, month = 0, day = 0;
};
struct LocalTime {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
// The date and the time of one reading of the clock: they always belong together, also across
// midnight.
struct LocalDateTime {
    LocalDate date;
    LocalTime time;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // One reading of the local clock.
    virtual LocalDateTime now() = 0;
};

// Plays the error sound and returns at once.
class Beeper {
  public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

// The decimal separator of the user's locale (',' or '.').
class Locale {
  public:
    virtual ~Locale() = default;
    virtual char decimalSeparator() const = 0;
};

// The application's standard exception display: shows the message, and the event loop goes on.
class ErrorDisplay {
  public:
    virtual ~ErrorDisplay() = default;
    virtual void showError(const std::string& message) = 0;
};

}  // namespace vantrel
