/*
 * Pins down calendar arithmetic in which a date is a whole number of days, 1 January 1801 is day 1
 * and 0 means no date. The tests go from year, month and day to a number and back, then through
 * the ISO text form and its parser. Fixed counts anchor the scale, since a round trip alone would
 * still pass if both directions were shifted by the same amount.
 */
#include "platform/text/dates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform::text {
namespace {

TEST(DayNumber, CountsFromTheFirstOfJanuary1801) {
  EXPECT_EQ(day_number(1801, 1, 1), 1);
  EXPECT_EQ(day_number(1801, 12, 31), 365);
  // 169 years of 365 days and 41 leap days (1804..1968, without 1900).
  EXPECT_EQ(day_number(1970, 1, 1), 169 * 365 + 41 + 1);
}

TEST(DayNumber, RoundTripsEveryDayFrom1801To2100) {
  const int first = day_number(1801, 1, 1);
  const int last = day_number(2100, 12, 31);
  Ymd previous = civil(first);
  // Walks all 109,573 days. The ASSERTs stop at the first bad day, where EXPECT could go on to
  // report each day after it.
  for (int n = first; n <= last; ++n) {
    const Ymd d = civil(n);
    ASSERT_TRUE(valid_date(d.year, d.month, d.day)) << n;
    ASSERT_EQ(day_number(d.year, d.month, d.day), n) << d.year << "-" << d.month << "-" << d.day;
    // The first day has no predecessor: previous starts as that same day, which would count as
    // neither the next day nor the next month.
    if (n > first) {
      // Consecutive day numbers are consecutive dates.
      const bool next_day =
          d.year == previous.year && d.month == previous.month && d.day == previous.day + 1;
      const bool next_month =
          d.day == 1 && ((d.year == previous.year && d.month == previous.month + 1) ||
                         (d.year == previous.year + 1 && d.month == 1 && previous.month == 12));
      ASSERT_TRUE(next_day || next_month) << n;
    }
    previous = d;
  }
  EXPECT_EQ(last - first + 1, 300 * 365 + 73);  // 75 years divisible by 4, less 1900 and 2100
}

TEST(DayNumber, KnowsTheTwentyNinthOfFebruary) {
  for (int y = 1804; y <= 2096; y += 4) {
    if (y == 1900) continue;
    ASSERT_TRUE(valid_date(y, 2, 29)) << y;
    const Ymd d = civil(day_number(y, 2, 29));
    EXPECT_EQ(d.year, y);
    EXPECT_EQ(d.month, 2) << y;
    EXPECT_EQ(d.day, 29) << y;
    EXPECT_EQ(day_number(y, 3, 1) - day_number(y, 2, 28), 2) << y;
  }
  // 1900 and 2100 divide by 100 but not by 400, so they are common years; 2000 divides by 400 and
  // keeps its 29 February.
  for (int y : {1801, 1900, 2025, 2026, 2100}) {
    EXPECT_FALSE(valid_date(y, 2, 29)) << y;
    EXPECT_EQ(day_number(y, 3, 1) - day_number(y, 2, 28), 1) << y;
  }
  EXPECT_TRUE(valid_date(2000, 2, 29));
}

TEST(ValidDate, RefusesDaysAndMonthsOutOfRange) {
  struct Case {
    int y, m, d;
    bool expected;
  };
  // Both ends of the accepted range are covered: 1801-01-01 and 9999-12-31 pass, the day before
  // and the day after fail.
  const Case cases[] = {
      {2026, 1, 31, true},  {2026, 4, 30, true},  {2026, 4, 31, false}, {2026, 0, 1, false},
      {2026, 13, 1, false}, {2026, 1, 0, false},  {2026, 1, 32, false}, {1800, 12, 31, false},
      {1801, 1, 1, true},   {9999, 12, 31, true}, {10000, 1, 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(valid_date(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
}

TEST(IsoDate, WritesYearMonthDayAndNothingForNoDate) {
  EXPECT_EQ(iso_date(day_number(2026, 2, 28)), "2026-02-28");
  EXPECT_EQ(iso_date(1), "1801-01-01");
  EXPECT_EQ(iso_date(day_number(9999, 12, 31)), "9999-12-31");
  EXPECT_EQ(iso_date(0), "");
}

TEST(ParseIsoDate, ReadsDatesWithOrWithoutATimePart) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"2026-02-28", day_number(2026, 2, 28)},
      {"2024-02-29", day_number(2024, 2, 29)},
      {"1801-01-01", 1},
      {"2026-02-28 13:45:00", day_number(2026, 2, 28)},
      {"2026-02-28T13:45:00", day_number(2026, 2, 28)},
  };
  for (const auto& c : cases) {
    const std::optional<int> n = parse_iso_date(c.text);
    // Must stop here on a refusal, because reading *n from an empty optional is undefined.
    ASSERT_TRUE(n.has_value()) << c.text;
    EXPECT_EQ(*n, c.expected) << c.text;
  }
}

TEST(ParseIsoDate, RefusesBadDates) {
  // "+202-01-01" and "2026- 2-28" have ten characters and their hyphens in place, so only a digit
  // check at each position refuses them; strtol, for one, would take the sign or the blank.
  const char* cases[] = {
      "2026-02-30",
      "2025-02-29",
      "1900-02-29",
      "2026-13-01",
      "2026-00-10",
      "2026-01-00",
      "2026-04-31",
      "1800-12-31",
      "",
      "2026-2-28",
      "2026/02/28",
      "28-02-2026",
      "abcd-ef-gh",
      " 2026-02-28",
      "2026-02-281",
      "+202-01-01",
      "2026- 2-28",
      // Regressions: each once read as another date (1 February, 12 January).
      "2026-02-1x",
      "2026-1-123",
  };
  for (const char* c : cases) EXPECT_EQ(parse_iso_date(c), std::nullopt) << '"' << c << '"';
}

TEST(ParseIsoDate, RoundTripsIsoDate) {
  // The span crosses two year ends and 29 February 2000.
  for (int n = day_number(1999, 12, 1); n <= day_number(2001, 3, 31); ++n)
    EXPECT_EQ(parse_iso_date(iso_date(n)), std::optional<int>(n)) << n;
}

}  // namespace
}  // namespace platform::text
