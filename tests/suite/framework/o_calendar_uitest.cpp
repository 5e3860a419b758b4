// O_CALENDAR stores the day picked back in its date, and leaves it when the user cancels.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/text/dates.h"
#include "platform/ui/driver.h"
#include "platform/ui/open_window.h"
#include "suite/framework/o_calendar.h"

namespace {

TEST(OCalendar, StoresThePickedDayBackAndKeepsTheDateOnCancel) {
  platform::Session session;
  platform::ui::Driver d(session);
  const int start = platform::text::day_number(2024, 3, 15);
  // start returns with the calendar still open, so the procedure and the test run side by side;
  // atomics let one write these and the other read them.
  std::atomic<int> picked{0}, cancelled{0};
  d.start([&] {
    platform::ui::Window w{.title = "Fechas"};
    platform::ui::OpenWindow open(std::move(w));
    int date = start;
    suite::O_CALENDAR(date);
    picked = date;
    // The second call starts from the day just picked, 25 March, so cancelling must leave the 25th
    // and not go back to the 15th.
    suite::O_CALENDAR(date);
    cancelled = date;
  });
  ASSERT_TRUE(d.calendar().has_value());
  EXPECT_EQ(d.calendar()->day, start);
  d.pick_date(start + 10);
  ASSERT_TRUE(d.calendar().has_value());
  EXPECT_EQ(d.calendar()->day, start + 10) << "the calendar opens on the date it is given";
  d.cancel_date();
  EXPECT_EQ(picked, start + 10);
  EXPECT_EQ(cancelled, start + 10);
}

}  // namespace
