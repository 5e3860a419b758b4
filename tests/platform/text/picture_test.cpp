/*
 * Fixes how a picture such as "@n10.2" is read and how it then turns values into screen text and
 * typed text back into values. Picture::parse yields a kind, width, decimals and separator; format
 * and parse_value both work from that Picture, and numbers, dates and times all travel as a
 * double. Rounding is tested on its own first, because the shown and the stored number both depend
 * on it. The tables cover format, then parse_value, and the ReadsBack tests join the two, so that
 * leaving a field untouched keeps the value it shows.
 */
#include "platform/text/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text/dates.h"

namespace platform::text {
namespace {

using Kind = Picture::Kind;

// Day numbers as the double that format and ParseResult carry.
double dn(int year, int month, int day) { return day_number(year, month, day); }

// The letter after the @ may be in either case. Dates and times name no width in the picture, yet
// parse must fill it in: 10 for dd/mm/yyyy and 8 for hh:mm:ss. Text and numbers leave the
// separator at 0, and a trailing point on @d6 or @t4 replaces the default slash or colon.
TEST(PictureParse, ReadsEveryKind) {
  struct Case {
    const char* text;
    Kind kind;
    int width, decimals;
    char separator;
  };
  const Case cases[] = {
      {"@s20", Kind::kText, 20, 0, 0},     {"@S1", Kind::kText, 1, 0, 0},
      {"@s1023", Kind::kText, 1023, 0, 0}, {"@n10.2", Kind::kNumber, 10, 2, 0},
      {"@N10.2", Kind::kNumber, 10, 2, 0}, {"@n7", Kind::kNumber, 7, 0, 0},
      {"@n7.3", Kind::kNumber, 7, 3, 0},   {"@n1", Kind::kNumber, 1, 0, 0},
      {"@d6", Kind::kDate, 10, 0, '/'},    {"@D6", Kind::kDate, 10, 0, '/'},
      {"@d6.", Kind::kDate, 10, 0, '.'},   {"@d17", Kind::kDate, 10, 0, '/'},
      {"@t4", Kind::kTime, 8, 0, ':'},     {"@T4.", Kind::kTime, 8, 0, '.'},
  };
  for (const auto& c : cases) {
    const Picture p = Picture::parse(c.text);
    EXPECT_EQ(p.kind, c.kind) << c.text;
    EXPECT_EQ(p.width, c.width) << c.text;
    EXPECT_EQ(p.decimals, c.decimals) << c.text;
    EXPECT_EQ(p.separator, c.separator) << c.text;
  }
}

TEST(PictureParse, RefusesMalformedPictures) {
  // Malformed pictures throw instead of falling back to a default. "@n2.2" is well written but
  // leaves no room for a point in front of its two decimals, "@s1000000" is past the accepted
  // widths, and "@d17." shows that the trailing point of @d6 does not carry over to @d17. Blanks
  // around a picture are refused too.
  const char* cases[] = {"",       "@",         "@s",      "s20",     "@x10",  "@s0",     "@s-3",
                         "@s2x",   "@s1000000", "@n",      "@n.2",    "@n10.", "@n10.2.", "@n2.2",
                         "@n10.a", "@n0",       "@n10.2 ", " @n10.2", "@d",    "@d5",     "@d6,",
                         "@d17.",  "@t",        "@t5",     "@t4:"};
  for (const char* c : cases)
    EXPECT_THROW(Picture::parse(c), std::invalid_argument) << '"' << c << '"';
}

TEST(RoundDecimal, RoundsHalvesAwayFromZeroOnFifteenSignificantDigits) {
  struct Case {
    double value;
    int digits;
    double expected;
  };
  // The double written 2.675 lies slightly below the half, so rounding its exact binary value
  // would give 2.67. Taken to 15 significant digits it is 2.67500000000000, a half, and goes to
  // 2.68. 1.0049999 is still below the half at 15 digits and goes to 1.0. Negative values mirror
  // the positive ones.
  const Case cases[] = {
      {2.675, 2, 2.68},      {1.005, 2, 1.01},
      {-2.675, 2, -2.68},    {2.665, 2, 2.67},
      {0.125, 2, 0.13},      {-0.125, 2, -0.13},
      {1.0049999, 2, 1.0},   {9.995, 2, 10.0},
      {-9.995, 2, -10.0},    {0.5, 0, 1.0},
      {-0.5, 0, -1.0},       {2.5, 0, 3.0},
      {1.45, 1, 1.5},        {123456.785, 2, 123456.79},
      {0.0049, 2, 0.0},      {0.005, 2, 0.01},
      {1e20, 2, 1e20},       {5e-324, 2, 0.0},
      {12.3, 5, 12.3},       {0.0, 2, 0.0},
      {99.994999, 2, 99.99},
      // Fifteen digits of the largest doubles are past the largest double.
      {std::numeric_limits<double>::max(), 2, std::numeric_limits<double>::max()},
      {-std::numeric_limits<double>::max(), 0, -std::numeric_limits<double>::max()},
      {1.7976931348623e308, 2, 1.7976931348623e308},
  };
  // EXPECT_EQ compares exactly, so the result must be the very double that the decimal literal
  // stands for, not merely a close one.
  for (const auto& c : cases)
    EXPECT_EQ(round_decimal(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
}

// Half cents as a calculation produces them: the quotient's double lies just below the half
// (0.29 * 3 / 2 is 0.43499999999999994), yet its first 15 digits are the half a person sees.
TEST(RoundDecimal, HalfCentsOfComputedQuotientsRoundAwayFromZero) {
  struct Case {
    const char* name;
    double value;
    double expected;
  };
  const double levels = 2, eight = 8, six = 6, answer = 3;
  // In exact arithmetic 6.22 x 10 / 8 is 7.775, 0.13 x 9 / 6 is 0.195 and 0.57 x 7 / 2 is 1.995;
  // each must go up to the next hundredth whatever error the double operations leave behind.
  const Case cases[] = {
      {"0.29 x 3 / 2", 0.29 * answer / levels, 0.44},
      {"6.22 x 10 / 8", 6.22 * 10 / eight, 7.78},
      {"0.13 x 9 / 6", 0.13 * 9 / six, 0.20},
      {"0.57 x 7 / 2", 0.57 * 7 / levels, 2.00},
      {"0.83 x 5 / 2", 0.83 * 5 / levels, 2.08},
      {"-(0.29 x 3) / 2", -(0.29 * answer) / levels, -0.44},
      {"2 / 7 (not a half)", 2 / 7.0, 0.29},
      {"1.305 / 3", 1.305 / 3, 0.44},
      // Below the half within 15 digits: not a half, so it rounds down.
      {"0.43499999999999", 0.43499999999999, 0.43},
      {"7.77499999999999", 7.77499999999999, 7.77},
  };
  for (const auto& c : cases) EXPECT_EQ(round_hundredths(c.value), c.expected) << c.name;
}

TEST(RoundDecimal, HundredthsUseTheSameRule) {
  // Each pair is a value and its expected rounding. round_hundredths must agree with round_decimal
  // at two digits; if the rules drifted apart, a computed amount and a shown one could differ by a
  // cent.
  const double cases[][2] = {{2.675, 2.68}, {1.005, 1.01}, {-2.675, -2.68},
                             {2.665, 2.67}, {0.125, 0.13}, {7.0, 7.0}};
  for (const auto& c : cases) EXPECT_EQ(round_hundredths(c[0]), c[1]) << c[0];
}

TEST(RoundDecimal, NeverGivesNegativeZero) {
  // -0.0 equals 0.0 under ==, so EXPECT_EQ could not tell them apart and the sign bit has to be
  // examined. With a negative zero, printf-style output would show "-0.00".
  EXPECT_FALSE(std::signbit(round_decimal(-0.004, 2)));
  EXPECT_FALSE(std::signbit(round_decimal(-0.0, 2)));
}

TEST(RoundDecimal, LeavesNonFiniteValuesAndRefusesNegativeDigits) {
  EXPECT_EQ(round_decimal(std::numeric_limits<double>::infinity(), 2),
            std::numeric_limits<double>::infinity());
  // NaN is unequal to everything, itself included, so isnan is the only usable check here.
  EXPECT_TRUE(std::isnan(round_decimal(std::nan(""), 2)));
  EXPECT_THROW(round_decimal(1.5, -1), std::invalid_argument);
}

// The width counts each character shown: sign, thousands commas, point and decimals. What does not
// fit becomes a full row of # instead of a cut number, which would pass for a smaller amount.
TEST(FormatNumber, RightAlignsGroupsAndRounds) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* picture;
    double value;
    const char* expected;
  };
  // Rounding comes before the width check: 999999.99 fills the ten places of "@n10.2" exactly, but
  // 999999.995 becomes 1,000,000.00, twelve characters, and turns into #. The sign takes a place
  // as well, so -99,999.99 fits and -999,999.99 does not. A small negative such as -0.001 rounds
  // to zero and loses its sign, while -0.5 without decimals is a half and becomes -1. Infinities
  // and NaN also give #.
  const Case cases[] = {
      {"@n10.2", 1234.5, "  1,234.50"},
      {"@n10.2", -1234.5, " -1,234.50"},
      {"@n10.2", 2.675, "      2.68"},
      {"@n10.2", 1.005, "      1.01"},
      {"@n10.2", -2.675, "     -2.68"},
      {"@n10.2", 0, "      0.00"},
      {"@n10.2", -0.001, "      0.00"},
      {"@n10.2", 1e-20, "      0.00"},
      {"@n10.2", 999999.99, "999,999.99"},
      {"@n10.2", 999999.995, "##########"},
      {"@n10.2", 9999999.99, "##########"},
      {"@n10.2", -99999.99, "-99,999.99"},
      {"@n10.2", -999999.99, "##########"},
      {"@n10.2", 1e300, "##########"},
      {"@n10.2", inf, "##########"},
      {"@n10.2", -inf, "##########"},
      {"@n10.2", std::nan(""), "##########"},
      {"@N10.2", 12.3, "     12.30"},
      {"@n20.2", 1234567890123.45, "1,234,567,890,123.45"},
      {"@n7", 1234, "  1,234"},
      {"@n7", 1234.5, "  1,235"},
      {"@n7", 999, "    999"},
      {"@n7", 100000, "100,000"},
      {"@n7", 1000000, "#######"},
      {"@n7", -0.5, "     -1"},
      {"@n7", 0.49, "      0"},
      {"@n3", 1000, "###"},
      {"@n1", 5, "5"},
      {"@n1", -5, "#"},
      {"@n7.3", 0.0005, "  0.001"},
      {"@n7.3", 12.3456, " 12.346"},
      {"@n6.2", 0.125, "  0.13"},
      {"@n10.2", 0.29 * 3 / 2.0, "      0.44"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format(Picture::parse(c.picture), c.value), c.expected)
        << c.picture << " " << c.value;
}

TEST(FormatDate, ShowsDayMonthYearAndBlanksForNoDate) {
  struct Case {
    const char* picture;
    double day;
    const char* expected;
  };
  // Day 0 is no date and gives an empty string, not ten blanks. Numbers outside 1801-01-01 to
  // 9999-12-31 give ten #, so a wrong day number stays visible instead of looking like an empty
  // field.
  const Case cases[] = {
      {"@d6", dn(2026, 2, 28), "28/02/2026"},
      {"@d6.", dn(2026, 2, 28), "28.02.2026"},
      {"@d17", dn(2026, 2, 28), "28/02/2026"},
      {"@D6", dn(2024, 2, 29), "29/02/2024"},
      {"@d6", 1, "01/01/1801"},
      {"@d6", dn(9999, 12, 31), "31/12/9999"},
      {"@d6", 0, ""},
      {"@d6.", 0, ""},
      {"@d6", -1, "##########"},
      {"@d6", dn(9999, 12, 31) + 1, "##########"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format(Picture::parse(c.picture), c.day), c.expected) << c.picture << " " << c.day;
}

TEST(FormatTime, ShowsHoursMinutesSeconds) {
  // A time is a count of hundredths of a second since midnight. 4530099 is 45300 seconds and 99
  // hundredths, that is 12:35:00. Unlike date 0, time 0 is a real value and shows as midnight;
  // 8640000 is 24 x 3600 x 100, a full day, and already out of range.
  struct Case {
    const char* picture;
    double hundredths;
    const char* expected;
  };
  const Case cases[] = {
      {"@t4", 0, "00:00:00"},        {"@t4", 4530099, "12:35:00"},  // hundredths are not shown, nor
                                                                    // rounded into seconds
      {"@t4.", 8639999, "23.59.59"}, {"@t4", 100, "00:00:01"},     {"@t4", 8640000, "########"},
      {"@t4", -1, "########"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format(Picture::parse(c.picture), c.hundredths), c.expected)
        << c.picture << " " << c.hundredths;
}

TEST(FormatText, CutsToCharactersNotBytes) {
  struct Case {
    const char* picture;
    const char* text;
    const char* expected;
  };
  // In UTF-8 ñ and í take two bytes each, so "Compañía" is 8 characters in 10 bytes. A cut after 7
  // bytes would drop two letters too many. Results are not padded to the width, and trailing
  // blanks are dropped.
  const Case cases[] = {
      {"@s8", "Compañía Limitada", "Compañía"},
      {"@s7", "Compañía", "Compañí"},
      {"@s4", "ñandú", "ñand"},
      {"@s20", "Compañía", "Compañía"},
      {"@s3", "ab   ", "ab"},
      {"@s5", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format(Picture::parse(c.picture), std::string_view(c.text)), c.expected)
        << c.picture << " " << c.text;
}

TEST(FormatText, ANumberThroughATextPictureShowsItsPlainText) {
  EXPECT_EQ(format(Picture::parse("@s5"), 12.5), "12.5");
  // Too long a number is cut here, since a text picture treats it as text; a numeric picture of
  // the same width would show # instead.
  EXPECT_EQ(format(Picture::parse("@s2"), 1234.0), "12");
}

TEST(FormatText, ATextThroughAnotherPictureIsAProgrammingError) {
  // The text is not converted even when it reads as a valid number or date. Turning typed text
  // into a value is the work of parse_value.
  EXPECT_THROW(format(Picture::parse("@n10.2"), std::string_view("12")), std::invalid_argument);
  EXPECT_THROW(format(Picture::parse("@d6"), std::string_view("01/01/2026")),
               std::invalid_argument);
}

// Expected holds the value in the unit of the picture: the number after rounding, a day number, or
// hundredths of a second. One table type therefore serves the number, date and time tests.
struct Accepted {
  const char* picture;
  const char* input;
  double expected;
};

// The message is the whole Spanish text, including the input as it is quoted back to the user.
struct Refused {
  const char* picture;
  const char* input;
  const char* message;
};

// Both checks are EXPECT, so a failing row reports the refusal as well as the wrong number, and
// the remaining rows of the table still run.
void expect_accepted(const Accepted& c) {
  const ParseResult r = parse_value(Picture::parse(c.picture), c.input);
  EXPECT_TRUE(r.ok()) << c.picture << " \"" << c.input << "\": " << r.error;
  EXPECT_EQ(r.number, c.expected) << c.picture << " \"" << c.input << '"';
}

void expect_refused(const Refused& c) {
  const ParseResult r = parse_value(Picture::parse(c.picture), c.input);
  EXPECT_FALSE(r.ok()) << c.picture << " \"" << c.input << '"';
  EXPECT_EQ(r.error, c.message) << c.picture << " \"" << c.input << '"';
}

TEST(ParseNumber, AcceptsWhatIsShownAndCommonTyping) {
  // Input is rounded to the decimals of the picture, so "12.5" in "@n7" is stored as 13. Blank
  // input counts as 0. "-1,234,567.891" fits "@n13.2" because the width applies to the rounded
  // form, -1,234,567.89, which has exactly 13 characters. "1,234" depends on the picture: 1234
  // without decimals, 1.23 with them.
  const Accepted cases[] = {
      {"@n10.2", "1,234.50", 1234.5},
      {"@n10.2", "  1,234.50", 1234.5},
      {"@n10.2", "1234.5", 1234.5},
      {"@n10.2", "  -12.5  ", -12.5},
      {"@n10.2", "-1,234.5", -1234.5},
      {"@n10.2", "", 0},
      {"@n10.2", "    ", 0},
      {"@n10.2", "0", 0},
      {"@n10.2", "-0", 0},
      {"@n10.2", ".5", 0.5},
      {"@n10.2", "5.", 5},
      {"@n10.2", "2.675", 2.68},  // the field holds what it shows
      {"@n10.2", "999,999.99", 999999.99},
      {"@n13.2", "-1,234,567.891", -1234567.89},
      {"@n7", "1,234", 1234},
      {"@n7", "12.5", 13},
      {"@N7.3", "0.0005", 0.001},
      // Where the field has decimals, a lone comma is a decimal comma.
      {"@n10.2", "12,5", 12.5},
      {"@n10.2", " -12,5 ", -12.5},
      {"@n10.2", "12,3", 12.3},
      {"@n10.2", "1,2345", 1.23},
      {"@n10.2", "1234,567", 1234.57},
      {"@n10.2", ",5", 0.5},
      {"@n10.2", "5,", 5},
      {"@n7.3", "0,0005", 0.001},
      {"@n10.2", "1,234", 1.23},  // never a thousand where decimals are allowed
      // Several commas, or a point, and the commas group thousands as the field shows them.
      {"@n13.2", "1,234,567", 1234567},
      {"@n10.2", "1,234.5", 1234.5},
  };
  for (const auto& c : cases) expect_accepted(c);
}

TEST(ParseNumber, RefusesWhatIsNotANumberInSpanish) {
  // Blanks around the input are trimmed before it is quoted in the message, but a blank inside
  // makes it invalid. In "1,234,56" the two commas can only group, and a last group of two digits
  // is wrong. "12345678,9" is a good decimal comma, yet it would show as 12,345,678.90, 13
  // characters in a field of 10.
  const Refused cases[] = {
      {"@n10.2", "12,3x", "Número no válido: 12,3x"},
      {"@n10.2", "  12,3x  ", "Número no válido: 12,3x"},
      // Without decimals a comma only groups: "12,3" must not silently become 123.
      {"@n7", "12,3", "Número no válido: 12,3"},
      {"@n7", "1,2345", "Número no válido: 1,2345"},
      {"@n7", ",123", "Número no válido: ,123"},
      {"@n10.2", "1,234,56", "Número no válido: 1,234,56"},
      {"@n10.2", ",", "Número no válido: ,"},
      {"@n10.2", "1,2,3", "Número no válido: 1,2,3"},
      {"@n10.2", "12,5,", "Número no válido: 12,5,"},
      // With a point present the comma cannot be the decimal one.
      {"@n10.2", "1.234,5", "Número no válido: 1.234,5"},
      {"@n10.2", "12,5.1", "Número no válido: 12,5.1"},
      {"@n10.2", "12345678,9", "Número no válido: 12345678,9"},
      {"@n10.2", "1.2.3", "Número no válido: 1.2.3"},
      {"@n10.2", "-", "Número no válido: -"},
      {"@n10.2", ".", "Número no válido: ."},
      {"@n10.2", "--5", "Número no válido: --5"},
      {"@n10.2", "- 5", "Número no válido: - 5"},
      {"@n10.2", "5-", "Número no válido: 5-"},
      {"@n10.2", "1e5", "Número no válido: 1e5"},
      {"@n10.2", "1 234", "Número no válido: 1 234"},
      {"@n10.2", "abc", "Número no válido: abc"},
      // Too wide to be shown, so too wide to be kept.
      {"@n10.2", "12345678.9", "Número no válido: 12345678.9"},
      {"@n3", "1000", "Número no válido: 1000"},
      {"@n3", "-100", "Número no válido: -100"},
  };
  for (const auto& c : cases) expect_refused(c);
}

// No value here overflows its picture, since a row of # could not be read back. In pictures with
// decimals the shown text always has a point, so the comma in "-1,234.50" is taken as grouping and
// never as the decimal one.
TEST(ParseNumber, ReadsBackWhatFormatShows) {
  const char* pictures[] = {"@n10.2", "@n7", "@n12.3", "@n15.2"};
  const double values[] = {0, 1, -1, 2.675, -1234.5, 999.999, 12345.678, 0.0005, -0.125};
  for (const char* pic : pictures) {
    const Picture p = Picture::parse(pic);
    for (double v : values) {
      const std::string shown = format(p, v);
      const ParseResult r = parse_value(p, shown);
      EXPECT_TRUE(r.ok()) << pic << " \"" << shown << "\": " << r.error;
      // The comparison is with the rounded value because format has already dropped the rest:
      // 2.675 is shown as 2.68 in "@n10.2" and comes back as 2.68.
      EXPECT_EQ(r.number, round_decimal(v, p.decimals)) << pic << " \"" << shown << '"';
    }
  }
}

TEST(ParseDate, AcceptsShownAndCommonTyping) {
  // Slash, point and hyphen are accepted whichever one the picture shows. The day comes first, so
  // "1/2/2026" is 1 February. Two-digit years split at 50: 00 to 49 fall in the 2000s and 50 to 99
  // in the 1900s, with both sides of the split in the table. Blank input is day 0, no date.
  const Accepted cases[] = {
      {"@d6", "28/02/2026", dn(2026, 2, 28)},
      {"@d6", "28.02.2026", dn(2026, 2, 28)},
      {"@d6", "28-02-2026", dn(2026, 2, 28)},
      {"@d6.", "28/02/2026", dn(2026, 2, 28)},
      {"@d17", "28.02.2026", dn(2026, 2, 28)},
      {"@d6", "1/2/2026", dn(2026, 2, 1)},
      {"@d6", " 05/03/2026 ", dn(2026, 3, 5)},
      {"@d6", "29/02/2024", dn(2024, 2, 29)},
      {"@d6", "29/02/2000", dn(2000, 2, 29)},
      {"@d6", "01/01/00", dn(2000, 1, 1)},
      {"@d6", "01/01/49", dn(2049, 1, 1)},
      {"@d6", "01/01/50", dn(1950, 1, 1)},
      {"@d6", "31-12-99", dn(1999, 12, 31)},
      {"@d6", "01/01/1801", 1},
      {"@d6", "31/12/9999", dn(9999, 12, 31)},
      {"@d6", "", 0},
      {"@d6", "   ", 0},
  };
  for (const auto& c : cases) expect_accepted(c);
}

TEST(ParseDate, RefusesDatesThatDoNotExist) {
  // Nothing is moved to the nearest valid date: 31 February is an error, not 3 March. A year has
  // two or four digits, so "026", "2" and "20260" fail, and both separators must be the same. ISO
  // order, which parse_iso_date reads, is refused in a field.
  const Refused cases[] = {
      {"@d6", "31/02/2026", "Fecha no válida: 31/02/2026"},
      {"@d6", " 31/02/2026 ", "Fecha no válida: 31/02/2026"},
      {"@d6", "29/02/2025", "Fecha no válida: 29/02/2025"},
      {"@d6", "29/02/1900", "Fecha no válida: 29/02/1900"},
      {"@d6", "31/04/2026", "Fecha no válida: 31/04/2026"},
      {"@d6", "32/01/2026", "Fecha no válida: 32/01/2026"},
      {"@d6", "00/01/2026", "Fecha no válida: 00/01/2026"},
      {"@d6", "15/13/2026", "Fecha no válida: 15/13/2026"},
      {"@d6", "15/00/2026", "Fecha no válida: 15/00/2026"},
      {"@d6", "31/12/1800", "Fecha no válida: 31/12/1800"},
      {"@d6", "01/02/026", "Fecha no válida: 01/02/026"},
      {"@d6", "01/02/2", "Fecha no válida: 01/02/2"},
      {"@d6", "01/02/20260", "Fecha no válida: 01/02/20260"},
      {"@d6", "01/02-2026", "Fecha no válida: 01/02-2026"},
      {"@d6", "01022026", "Fecha no válida: 01022026"},
      {"@d6", "001/02/2026", "Fecha no válida: 001/02/2026"},
      {"@d6", "01/02/2026x", "Fecha no válida: 01/02/2026x"},
      {"@d6", "01 02 2026", "Fecha no válida: 01 02 2026"},
      {"@d6", "ab/cd/efgh", "Fecha no válida: ab/cd/efgh"},
      {"@d6", "2026-02-28", "Fecha no válida: 2026-02-28"},
  };
  for (const auto& c : cases) expect_refused(c);
}

TEST(ParseDate, ReadsBackWhatFormatShows) {
  // 31 December 1899 comes back unchanged because format writes all four digits of the year; with
  // two, "99" would be read as 1999.
  const int days[] = {1, day_number(1899, 12, 31), day_number(2024, 2, 29),
                      day_number(2026, 12, 31), day_number(9999, 12, 31)};
  for (const char* pic : {"@d6", "@d6.", "@d17"}) {
    const Picture p = Picture::parse(pic);
    for (int d : days) {
      const ParseResult r = parse_value(p, format(p, d));
      EXPECT_TRUE(r.ok()) << pic << " " << d << ": " << r.error;
      EXPECT_EQ(r.number, d) << pic << " " << d;
    }
  }
}

TEST(ParseTime, AcceptsShownAndCommonTyping) {
  // Seconds may be left out: "9:05" is 545 minutes, or 545 x 60 x 100 = 3270000 hundredths. Blank
  // input gives 0, the same value as "00:00:00", so the two cannot be told apart afterwards.
  const Accepted cases[] = {
      {"@t4", "12:35:00", 4530000},   {"@t4", "12.35.00", 4530000},
      {"@t4.", "12:35:07", 4530700},  {"@t4", "9:05", 3270000},
      {"@t4", " 09:05:01 ", 3270100}, {"@t4", "00:00:00", 0},
      {"@t4", "23:59:59", 8639900},   {"@t4", "", 0},
  };
  for (const auto& c : cases) expect_accepted(c);
}

TEST(ParseTime, RefusesTimesThatDoNotExist) {
  // Hours end at 23, and minutes and seconds at 59. At least hours and minutes are needed, so "12"
  // fails, as does a separator with nothing after it. As with dates, the separators may not be
  // mixed.
  const Refused cases[] = {
      {"@t4", "25:00:00", "Hora no válida: 25:00:00"},
      {"@t4", "24:00:00", "Hora no válida: 24:00:00"},
      {"@t4", "12:60:00", "Hora no válida: 12:60:00"},
      {"@t4", "12:30:60", "Hora no válida: 12:30:60"},
      {"@t4", "12", "Hora no válida: 12"},
      {"@t4", "12:30:", "Hora no válida: 12:30:"},
      {"@t4", "12:30:00:00", "Hora no válida: 12:30:00:00"},
      {"@t4", "12:30.00", "Hora no válida: 12:30.00"},
      {"@t4", "123:00", "Hora no válida: 123:00"},
      {"@t4", "-1:00", "Hora no válida: -1:00"},
      {"@t4", "ab:cd", "Hora no válida: ab:cd"},
  };
  for (const auto& c : cases) expect_refused(c);
}

TEST(ParseTime, ReadsBackWhatFormatShows) {
  for (const char* pic : {"@t4", "@t4."}) {
    const Picture p = Picture::parse(pic);
    // Whole seconds only: format drops the hundredths, so 4530099 would come back as 4530000.
    for (int h : {0, 100, 3270100, 4530000, 8639900}) {
      const ParseResult r = parse_value(p, format(p, h));
      EXPECT_TRUE(r.ok()) << pic << " " << h << ": " << r.error;
      EXPECT_EQ(r.number, h) << pic << " " << h;
    }
  }
}

TEST(ParseText, ClipsTrailingBlanksAndCutsToTheWidth) {
  struct Case {
    const char* picture;
    const char* input;
    const char* expected;
  };
  // Only trailing blanks go; the two in front of "Peña" are kept. Text longer than the picture is
  // cut without an error, unlike a number that is too wide.
  const Case cases[] = {
      {"@s8", "Compañía Limitada", "Compañía"},
      {"@s20", "  Peña   ", "  Peña"},
      {"@s3", "ab", "ab"},
      {"@s3", "", ""},
      {"@s1", "ñu", "ñ"},
  };
  for (const auto& c : cases) {
    const ParseResult r = parse_value(Picture::parse(c.picture), c.input);
    EXPECT_TRUE(r.ok()) << c.picture << " \"" << c.input << '"';
    EXPECT_EQ(r.text, c.expected) << c.picture << " \"" << c.input << '"';
  }
}

}  // namespace
}  // namespace platform::text
