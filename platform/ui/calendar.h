#pragma once
// The calendar window: shown over the calling thread's windows with a day selected, it returns
// the day the user picks, or the same day when the user cancels.
#include <string>

namespace platform::ui {

struct CalendarRequest {
  int day = 0;  // day number (platform/text/dates.h); 0 opens on today
  std::string title{};
};

// Throws platform::Halt when the session halts or ends while the calendar is open.
int pick_date(int day, std::string title = {});

}  // namespace platform::ui
