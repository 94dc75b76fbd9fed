#pragma once

// Moving the fake window's time of day on by whole milliseconds, as the real clock would between
// two polls (hours past 23 are not wrapped: the runs that use it stay within one day).

#include "controls/services.h"

namespace vantrel::testing {

inline void AdvanceTimeOfDay(LocalTime& t, int ms) {
    int total = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond + ms;
    t.millisecond = total % 1000;
    total /= 1000;
    t.second = total % 60;
    total /= 60;
    t.minute = total % 60;
    t.hour = total / 60;
}

}  // namespace vantrel::testing
