/*
 * Converts between calendar dates, day numbers and ISO text, and reads the local clock in the same
 * units. Both directions share one epoch constant, so day_number and civil undo each other.
 * Neither checks its arguments; parse_iso_date therefore calls valid_date before day_number.
 */
#include "platform/text/dates.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform::text {

namespace {
// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
constexpr long days_from_civil(long y, unsigned m, unsigned d) {
  // January and February count as months of the previous year, which puts the leap day at the
  // year's end.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from March: 1 March gives 0, 1 January gives 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}
// Constant-initialised, so that day numbers are right even in other files' static initialisers.
constexpr long kEpoch = days_from_civil(1801, 1, 1) - 1;  // day 1 is 1 January 1801
}  // namespace

int day_number(int year, int month, int day) {
  return static_cast<int>(days_from_civil(year, month, day) - kEpoch);
}

Ymd civil(int n) {
  long z = n + kEpoch + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing. The last term keeps day 146096, the era's final day,
  // in year 399 rather than 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

bool valid_date(int y, int m, int d) {
  if (y < 1801 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month check above must come first, as it guards this index.
  return d <= days[m - 1] + (m == 2 && leap);
}

std::string iso_date(int n) {
  if (n <= 0) return {};
  Ymd c = civil(n);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
  return buf;
}

std::optional<int> parse_iso_date(const std::string& s) {
  // Every digit in its place: a looser reading took "2026-02-1x" for 1 February.
  static const char kShape[] = "dddd-dd-dd";
  // The length test also makes the ten reads below safe; text after the eleventh character is not
  // checked.
  if (s.size() < 10 || (s.size() > 10 && s[10] != ' ' && s[10] != 'T')) return std::nullopt;
  int part[3] = {0, 0, 0};
  for (size_t i = 0, p = 0; i < 10; ++i) {
    if (kShape[i] == '-') {
      if (s[i] != '-') return std::nullopt;
      ++p;
    } else if (s[i] < '0' || s[i] > '9') {
      return std::nullopt;
    } else {
      part[p] = part[p] * 10 + (s[i] - '0');
    }
  }
  // Refuses well-shaped impossibilities such as "2026-02-30", and years before 1801, so a returned
  // number is at least 1.
  if (!valid_date(part[0], part[1], part[2])) return std::nullopt;
  return day_number(part[0], part[1], part[2]);
}

static std::tm local_now(long* centis) {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  if (centis) {
    // Taken from the same instant as tm, so seconds and hundredths agree; 987 ms truncates to 98.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    *centis = (ms % 1000) / 10;
  }
  return tm;
}

int today() {
  std::tm tm = local_now(nullptr);
  return day_number(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

int now_hundredths() {
  long centis = 0;
  std::tm tm = local_now(&centis);
  // 01:02:03.45 gives 3723 * 100 + 45 = 372345.
  return static_cast<int>((tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec) * 100L + centis);
}

}  // namespace platform::text
