/*
 * Turns a date request into a blocking call on the calling thread's display channel, and throws
 * std::logic_error without one.
 */
#include "platform/ui/calendar.h"

#include <stdexcept>

#include "platform/ui/channel.h"

namespace platform::ui {

int pick_date(int day, std::string title) {
  DisplayChannel* channel = DisplayChannel::current();
  if (!channel) throw std::logic_error("a calendar needs a thread of the display channel");
  return channel->ask(CalendarRequest{day, std::move(title)});
}

}  // namespace platform::ui
