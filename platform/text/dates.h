#pragma once
// Day numbers and times of day, as record buffers hold them.
// A day number counts days from 1 January 1801 (day 1); 0 means no date.
// A time of day is counted in hundredths of a second since midnight.
#include <optional>
#include <string>

namespace platform::text {

struct Ymd {
  int year, month, day;
};

int day_number(int year, int month, int day);
Ymd civil(int day_number);
bool valid_date(int year, int month, int day);

// "YYYY-MM-DD" for SQL; empty for no date.
std::string iso_date(int day_number);
// Parses "YYYY-MM-DD" (a time part after it is ignored); nullopt when it is not a date.
std::optional<int> parse_iso_date(const std::string& s);

// Today's day number and the current time of day in hundredths, from the system clock in
// local time.
int today();
int now_hundredths();

}  // namespace platform::text
