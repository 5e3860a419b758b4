#pragma once
// Cell values of exchanged files as the dictionary types them: read from what a spreadsheet
// writes (decimal comma or point, dates as dd/mm/yyyy or ISO) and written back so that reading
// them again gives the same value.
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/schema.h"

namespace suite::exchange {

// A value read from a cell: the number (day number for dates, hundredths for times) or, when
// the cell does not hold a value of the type, the reason in Spanish.
struct Parsed {
  double number = 0;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Numbers: "1234", "-3,5", "3.5", "1.234,56", "1,234.56", "2,5E3". A blank cell is 0. Integer
// types refuse fractions and values out of their range.
Parsed parse_number(std::string_view cell, platform::db::Type type);
// Dates: "d/m/yyyy" or "yyyy-mm-dd" (a time after it is ignored). A blank cell is no date (0).
Parsed parse_date(std::string_view cell);
// Times of day: "hh:mm", "hh:mm:ss" or "hh:mm:ss.cc". A blank cell is 0.
Parsed parse_time(std::string_view cell);

// The written forms: numbers with a decimal comma and as many digits as the value needs to read
// back unchanged, never with an exponent; dates as dd/mm/yyyy (blank for no date); times as
// hh:mm:ss.cc.
std::string format_number(double value, platform::db::Type type);
std::string format_date(int day_number);
std::string format_time(double hundredths);

// A spreadsheet takes a cell that starts with = + - or @ for a formula, and some take one that
// starts with a tab or a carriage return before them. Written texts that start so are guarded by one leading apostrophe, which reading takes off again.
std::string guard_formula(std::string_view text);
std::string unguard_formula(std::string_view text);

}  // namespace suite::exchange
