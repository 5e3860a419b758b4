#pragma once
// O_CALENDAR: the calendar of the date buttons.

namespace suite {

// Shows the calendar on `date` (a day number; 0 opens on today) over the calling thread's
// windows and stores the day the user picks back in it; a cancelled calendar leaves the date
// as it was.
void O_CALENDAR(int& date);

}  // namespace suite
