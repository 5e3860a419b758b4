#pragma once
// Display pictures: how a value is shown in a control or a list column, and how what the user
// types there is read back.
//
//   @sN     text of N characters
//   @nW.D   number right-aligned in W characters, D decimals, "," grouping, "." decimal point
//   @nW     the same without decimals
//   @d6     date dd/mm/yyyy      @d6.  date dd.mm.yyyy     @d17  short date, dd/mm/yyyy
//   @t4     time hh:mm:ss        @t4.  time hh.mm.ss
//
// Picture letters are case-insensitive. Dates are day numbers and times hundredths of a second
// since midnight, as platform/text/dates.h defines them. A value that a picture cannot show (a
// number too wide, a day or time out of range) shows as "#" over the whole width; no date shows
// as empty text.
#include <string>
#include <string_view>

namespace platform::text {

struct Picture {
  enum class Kind { kText, kNumber, kDate, kTime };

  Kind kind = Kind::kText;
  // Characters the formatted value takes: N for @s, W for @n, 10 for dates, 8 for times.
  int width = 0;
  // Decimals of an @n picture; 0 for every other kind.
  int decimals = 0;
  // The character between the parts of a date or a time ('/', '.' or ':'); 0 for other kinds.
  char separator = 0;

  // The picture written as `text` ("@n10.2"); throws std::invalid_argument when it is malformed.
  static Picture parse(std::string_view text);
};

// `value` rounded to `digits` decimals, halves away from zero, on `value` converted to a decimal
// of 15 significant digits (so 2.675 gives 2.68, and so does 0.29 * 3 / 2, whose double is
// 0.43499999999999994); throws std::invalid_argument for negative digits. Numbers are shown
// by the same rule.
double round_decimal(double value, int digits);

// `value` rounded to the hundredth by the rule of round_decimal.
double round_hundredths(double value);

// The number, day number or hundredths `value` as `picture` shows it (an @s picture shows the
// number's plain text cut to its width).
std::string format(const Picture& picture, double value);

// The text `value` as an @s picture shows it; throws std::invalid_argument for other pictures.
std::string format(const Picture& picture, std::string_view value);

// What reading typed input back gives: a value, or the message that tells the user why not.
struct ParseResult {
  // The number, day number or hundredths read (0 for @s pictures).
  double number = 0;
  // The text read, for @s pictures.
  std::string text;
  // Empty when the input was valid; otherwise the message for the user.
  std::string error;

  bool ok() const { return error.empty(); }
};

// The value that `input` stands for under `picture`; blank input is 0, no date or empty text.
// A number is read as shown ("1,234.50"), without grouping ("1234.5"), or, where the picture
// has decimals, with a decimal comma ("1234,5"); it is rounded to the picture's decimals.
ParseResult parse_value(const Picture& picture, std::string_view input);

}  // namespace platform::text
