// Cell values as spreadsheets write them, and the forms the exports write.
#include <gtest/gtest.h>

#include "platform/text/dates.h"
#include "suite/exchange/values.h"

namespace {

using platform::db::Type;
using namespace suite::exchange;

// An empty cell is a valid zero and outer blanks do not count. With both signs present, the last
// one is the decimal: "1.234,56" and "1,234.56" are the same 1234.56. A sign that repeats
// separates thousands, so "1.234.567" is a whole number.
TEST(ExchangeValues, NumbersWithCommaOrPointDecimals) {
  struct Case {
    const char* cell;
    Type type;
    double value;
  };
  // A whole type accepts a decimal part that is zero, as in "4,0", and the limits of Byte and Long
  // are themselves allowed.
  const Case cases[] = {
      {"", Type::Real, 0},          {"12", Type::Long, 12},        {" -3,5 ", Type::Real, -3.5},
      {"3.25", Type::Real, 3.25},   {"+7", Type::Short, 7},        {"1.234,56", Type::Real, 1234.56},
      {"1,234.56", Type::Real, 1234.56}, {"1.234.567", Type::Long, 1234567},
      {"2,5E3", Type::Real, 2500},  {"0,1", Type::Real, 0.1},      {",5", Type::Real, 0.5},
      {"255", Type::Byte, 255},     {"-2147483648", Type::Long, -2147483648.0},
      {"4,0", Type::Short, 4},
  };
  for (const auto& c : cases) {
    Parsed p = parse_number(c.cell, c.type);
    EXPECT_TRUE(p.ok()) << c.cell << ": " << p.error;
    EXPECT_DOUBLE_EQ(p.number, c.value) << c.cell;
  }
}

// Each error quotes the cell as written and tells three causes apart: text that is no number, a
// fraction in a whole type, and a value outside the type's range. "2,5" is a good number, so for
// Short it gets the second message and not the first.
TEST(ExchangeValues, BadNumbersSayWhy) {
  struct Case {
    const char* cell;
    Type type;
    const char* error;
  };
  // The range cases stand one step past a limit the test above accepts, such as 256 after 255 and
  // 2147483648 for Long.
  const Case cases[] = {
      {"dos", Type::Short, "\"dos\" no es un número"},
      {"1,2,3,4", Type::Real, "\"1,2,3,4\" no es un número"},  // groups must be of three
      {"1.2,3.4", Type::Real, "\"1.2,3.4\" no es un número"},
      {"12a", Type::Long, "\"12a\" no es un número"},
      {"-", Type::Long, "\"-\" no es un número"},
      {"1e", Type::Real, "\"1e\" no es un número"},
      {"2,5", Type::Short, "\"2,5\" no es un número entero"},
      {"40000", Type::Short, "\"40000\" está fuera del rango permitido (-32768 a 32767)"},
      {"256", Type::Byte, "\"256\" está fuera del rango permitido (0 a 255)"},
      {"-1", Type::Byte, "\"-1\" está fuera del rango permitido (0 a 255)"},
      {"2147483648", Type::Long, "\"2147483648\" está fuera del rango permitido (-2147483648 a 2147483647)"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_number(c.cell, c.type).error, c.error) << c.cell;
}

// The leap day shows that the calendar is really checked: 29/02/2024 is read, while 29/02/2023 is
// refused below. An ISO date may carry a midnight time after it.
TEST(ExchangeValues, DatesAsDayMonthYearOrIso) {
  const int day = platform::text::day_number(2024, 2, 29);
  for (const char* cell : {"29/02/2024", "29/2/2024", "2024-02-29", "2024-02-29 00:00:00", " 29/02/2024 "}) {
    Parsed p = parse_date(cell);
    EXPECT_TRUE(p.ok()) << cell << ": " << p.error;
    EXPECT_EQ(p.number, day) << cell;
  }
  EXPECT_TRUE(parse_date("").ok());
  EXPECT_EQ(parse_date("").number, 0);  // no date
  // 1/1/1800 is a real day and still refused, so being on the calendar is not enough. Dashes are
  // accepted with the year first, not in "12-03-2024".
  for (const char* cell : {"31/02/2024", "29/02/2023", "2024-13-01", "02/29/2024x", "mañana", "1/1/1800", "12-03-2024"})
    EXPECT_EQ(parse_date(cell).error,
              "\"" + std::string(cell) + "\" no es una fecha válida (dd/mm/aaaa o aaaa-mm-dd)")
        << cell;
  // A short year has a message of its own instead of a guess at the century.
  EXPECT_EQ(parse_date("1/2/24").error, "\"1/2/24\": el año debe tener cuatro cifras");
}

// A time is a count of hundredths of a second since midnight: 08:30 is 30600 seconds, hence
// 3060000, and 23:59:59.99 is 8639999, the last one of the day. A lone hour is not a time.
TEST(ExchangeValues, TimesOfDay) {
  EXPECT_EQ(parse_time("08:30").number, 3060000);
  EXPECT_EQ(parse_time("23:59:59.99").number, 8639999);
  EXPECT_FALSE(parse_time("24:00").ok());
  EXPECT_FALSE(parse_time("8").ok());
  EXPECT_EQ(parse_time(format_time(4512345)).number, 4512345);
}

TEST(ExchangeValues, WrittenFormsReadBackUnchanged) {
  // The comparison is exact, not approximate, so the writer must give enough digits to rebuild the
  // same double, 2/3 included. It must also spell 1e20 out in full, since neither an exponent nor
  // a point may appear.
  for (double v : {0.0, 0.1, -3.5, 1234.5678, 1e20, 2.0 / 3.0, 123456789.123, -0.0}) {
    const std::string s = format_number(v, Type::Real);
    EXPECT_EQ(s.find_first_of("eE."), std::string::npos) << s;
    EXPECT_EQ(parse_number(s, Type::Real).number, v) << s;
  }
  EXPECT_EQ(format_number(-3.5, Type::Real), "-3,5");
  EXPECT_EQ(format_number(42, Type::Long), "42");
  EXPECT_EQ(format_date(platform::text::day_number(2026, 1, 5)), "05/01/2026");
  EXPECT_EQ(format_date(0), "");
}

// Text that a spreadsheet would take for a formula gets an apostrophe in front. Stored text that
// already looks guarded, such as '=x, gets a second one; otherwise reading it back would strip its
// own. In 'hola the apostrophe is followed by a plain letter, so both directions leave it alone.
TEST(ExchangeValues, FormulaGuardRoundTrips) {
  struct Case {
    const char* stored;
    const char* written;
  };
  const Case cases[] = {{"=SUMA(A1)", "'=SUMA(A1)"}, {"+34 600", "'+34 600"}, {"-5", "'-5"},
                        {"@x", "'@x"},               {"'=x", "''=x"},         {"Pérez", "Pérez"},
                        {"'hola", "'hola"},          {"", ""},
                        {"\t=1+2", "'\t=1+2"},       {"\r=1", "'\r=1"},       {"a=1", "a=1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(guard_formula(c.stored), c.written) << c.stored;
    EXPECT_EQ(unguard_formula(c.written), c.stored) << c.written;
  }
}

}  // namespace
