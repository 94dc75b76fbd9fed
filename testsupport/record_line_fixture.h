// The fixture of the instruments' record line tests: an open record session in a temporary
// directory, with the fake clock at 9:07:03.045 on 5 March 2013, and two clock readings either
// side of midnight.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "controls/fake_controls.h"
#include "recording/record_session.h"
#include "testsupport/temp_dir.h"

namespace vantrel::testing {

class RecordLineTest : public ::testing::Test {
  protected:
    RecordLineTest() {
        clock.date = {2013, 3, 5};
        clock.time = {9, 7, 3, 45};
        session.StartStopClick();
        clock.time = {9, 7, 3, 45};
    }
    std::string file() const { return dir.read(label.caption()); }

    TempDir dir;
    FakeLabel label;
    FakeButton button;
    FakeClock clock;
    RecordSession session{'v', label, button, clock, dir.prefix()};
};

// The last millisecond of a year and the first reading of the next day.
inline const LocalDateTime kLastMillisecond{{2012, 12, 31}, {23, 59, 59, 999}};
inline const LocalDateTime kNextDay{{2013, 1, 1}, {0, 0, 0, 5}};
inline constexpr const char* kAcrossMidnight = "31122012;235959999;\r\n01012013;000000005;\r\n";

}  // namespace vantrel::testing
