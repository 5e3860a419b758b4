/*
 * Hands the date to the platform's date picker and stores back whatever it returns.
 */
#include "suite/framework/o_calendar.h"

#include "platform/ui/calendar.h"

namespace suite {

void O_CALENDAR(int& date) { date = platform::ui::pick_date(date); }

}  // namespace suite
