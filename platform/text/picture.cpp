#include "platform/text/picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "platform/text/dates.h"
#include "platform/text/text.h"

namespace platform::text {

namespace {

constexpr int kHundredthsPerDay = 24 * 60 * 60 * 100;
constexpr int kMaxTextWidth = 65535;
constexpr int kMaxNumberWidth = 255;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A picture's size as written; -1 when it is not a plain run of at most five digits.
int read_size(std::string_view s) {
  if (s.empty() || s.size() > 5) return -1;
  int n = 0;
  for (char c : s) {
    if (!is_digit(c)) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

[[noreturn]] void malformed(std::string_view text) {
  throw std::invalid_argument("malformed picture: \"" + std::string(text) + "\"");
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A number rounded to a number of decimals, as the digits of its integer and fraction parts.
struct Fixed {
  bool negative = false;
  std::string integer;   // no leading zeros; "0" when the integer part is zero
  std::string fraction;  // exactly as many digits as decimals were asked for
};

// Rounding works on the value converted to 15 significant digits, as a decimal of that size holds
// a double, not on its binary value: 0.29 * 3 / 2 is stored as 0.43499999999999994 and 2.675 as
// 2.67499999..., but both are halves to the people who compute them by hand and to the printed
// reports, and halves round away from zero.
constexpr int kSignificantDigits = 15;

Fixed round_fixed(double value, int decimals) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                           kSignificantDigits - 1);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));  // [-]d[.ddd]e(+|-)xx

  Fixed out;
  bool negative = false;
  if (!sci.empty() && sci.front() == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::string_view exp_text = sci.substr(e + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  // The value is 0.<digits> times ten to the power of `point`.
  int point = exponent + 1;
  const long keep = static_cast<long>(point) + decimals;
  std::string kept;
  if (keep >= static_cast<long>(digits.size())) {
    kept = digits;
  } else if (keep >= 0) {
    kept = digits.substr(0, static_cast<size_t>(keep));
    if (digits[static_cast<size_t>(keep)] >= '5') {
      long i = keep - 1;
      while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++kept[static_cast<size_t>(i)];
      } else {
        kept.insert(kept.begin(), '1');
        ++point;
      }
    }
  }
  // keep < 0: the value is below half of the last decimal, so it rounds to zero.

  bool nonzero = false;
  for (char c : kept) nonzero = nonzero || c != '0';
  if (!nonzero) {
    out.integer = "0";
    out.fraction.assign(static_cast<size_t>(decimals), '0');
    return out;
  }
  out.negative = negative;
  if (point > 0) {
    const size_t p = static_cast<size_t>(point);
    out.integer = kept.substr(0, std::min(p, kept.size()));
    if (p > kept.size()) out.integer.append(p - kept.size(), '0');
    out.fraction = p < kept.size() ? kept.substr(p) : std::string();
  } else {
    out.integer = "0";
    out.fraction.assign(static_cast<size_t>(-point), '0');
    out.fraction += kept;
  }
  out.fraction.resize(static_cast<size_t>(decimals), '0');
  return out;
}

std::string grouped(const std::string& integer) {
  std::string out;
  const size_t n = integer.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(integer[i]);
  }
  return out;
}

std::string format_number(const Picture& p, double value) {
  const std::string overflow(static_cast<size_t>(p.width), '#');
  if (!std::isfinite(value)) return overflow;
  Fixed f = round_fixed(value, p.decimals);
  std::string s = f.negative ? "-" : "";
  s += grouped(f.integer);
  if (p.decimals > 0) s += "." + f.fraction;
  if (s.size() > static_cast<size_t>(p.width)) return overflow;
  return std::string(static_cast<size_t>(p.width) - s.size(), ' ') + s;
}

std::string format_date(const Picture& p, double value) {
  static const int last_day = day_number(9999, 12, 31);
  if (!std::isfinite(value) || value < 0 || value > last_day) return std::string(10, '#');
  const int n = static_cast<int>(value);
  if (n == 0) return {};
  const Ymd d = civil(n);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", d.day, p.separator, d.month, p.separator,
                d.year);
  return buf;
}

std::string format_time(const Picture& p, double value) {
  if (!std::isfinite(value) || value < 0 || value >= kHundredthsPerDay) return std::string(8, '#');
  const int seconds = static_cast<int>(value) / 100;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", seconds / 3600, p.separator, seconds / 60 % 60,
                p.separator, seconds % 60);
  return buf;
}

ParseResult failure(std::string message, std::string_view input) {
  ParseResult r;
  r.error = std::move(message) + std::string(input);
  return r;
}

ParseResult parse_number(const Picture& p, std::string_view input) {
  const std::string_view typed = trim(input);
  ParseResult r;
  if (typed.empty()) return r;
  const auto bad = [&] { return failure("Número no válido: ", typed); };

  // Where the field has decimals, a lone comma with no point is a decimal comma, as Spanish
  // users type it; with a point, or more than one comma, commas group thousands as shown.
  std::string text(typed);
  if (p.decimals > 0 && text.find('.') == std::string::npos &&
      std::count(text.begin(), text.end(), ',') == 1)
    text[text.find(',')] = '.';
  const std::string_view s = text;

  size_t i = 0;
  const bool negative = s[0] == '-';
  if (negative) ++i;
  // Integer part: plain digits, or groups of three after a first group of one to three digits.
  // "12,3" in a field without decimals is refused rather than read as 123.
  std::string plain;
  size_t group = 0;
  bool grouped_input = false;
  for (; i < s.size() && s[i] != '.'; ++i) {
    if (is_digit(s[i])) {
      plain.push_back(s[i]);
      ++group;
      if (grouped_input && group > 3) return bad();
    } else if (s[i] == ',') {
      if (group == 0 || group > 3 || (grouped_input && group != 3)) return bad();
      grouped_input = true;
      group = 0;
    } else {
      return bad();
    }
  }
  if (grouped_input && group != 3) return bad();
  const size_t integer_digits = plain.size();
  if (i < s.size()) {
    plain.push_back('.');
    for (++i; i < s.size(); ++i) {
      if (!is_digit(s[i])) return bad();
      plain.push_back(s[i]);
    }
  }
  if (integer_digits == 0 && plain.size() <= 1) return bad();  // no digit at all

  double value = 0;
  auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (res.ec != std::errc() || res.ptr != plain.data() + plain.size()) return bad();
  value = round_decimal(negative ? -value : value, p.decimals);
  if (format_number(p, value).front() == '#') return bad();  // would not fit the field
  r.number = value;
  return r;
}

// Reads one to `max` digits at `i`; -1 when there is none.
int read_digits(std::string_view s, size_t& i, size_t max, size_t* count = nullptr) {
  size_t start = i;
  int n = 0;
  while (i < s.size() && i - start < max && is_digit(s[i])) n = n * 10 + (s[i++] - '0');
  if (count) *count = i - start;
  return i == start ? -1 : n;
}

ParseResult parse_date(std::string_view input) {
  const std::string_view s = trim(input);
  ParseResult r;
  if (s.empty()) return r;
  const auto bad = [&] { return failure("Fecha no válida: ", s); };

  size_t i = 0;
  const int day = read_digits(s, i, 2);
  if (day < 0 || i >= s.size()) return bad();
  const char sep = s[i];
  if (sep != '/' && sep != '-' && sep != '.') return bad();
  ++i;
  const int month = read_digits(s, i, 2);
  if (month < 0 || i >= s.size() || s[i] != sep) return bad();
  ++i;
  size_t year_digits = 0;
  int year = read_digits(s, i, 4, &year_digits);
  if (i != s.size() || (year_digits != 2 && year_digits != 4)) return bad();
  if (year_digits == 2) year += year < 50 ? 2000 : 1900;
  if (!valid_date(year, month, day)) return bad();
  r.number = day_number(year, month, day);
  return r;
}

ParseResult parse_time(std::string_view input) {
  const std::string_view s = trim(input);
  ParseResult r;
  if (s.empty()) return r;
  const auto bad = [&] { return failure("Hora no válida: ", s); };

  size_t i = 0;
  int part[3] = {0, 0, 0};
  int parts = 0;
  char sep = 0;
  while (parts < 3) {
    part[parts] = read_digits(s, i, 2);
    if (part[parts++] < 0) return bad();
    if (i == s.size()) break;
    if (sep == 0 && (s[i] == ':' || s[i] == '.')) sep = s[i];
    if (s[i] != sep) return bad();
    ++i;
  }
  // "hh:mm:ss" or "hh:mm"; a lone hour is too easily a slip of the keyboard.
  if (i != s.size() || parts < 2) return bad();
  if (part[0] > 23 || part[1] > 59 || part[2] > 59) return bad();
  r.number = ((part[0] * 60 + part[1]) * 60 + part[2]) * 100;
  return r;
}

}  // namespace

Picture Picture::parse(std::string_view text) {
  if (text.size() < 3 || text[0] != '@') malformed(text);
  const std::string_view rest = text.substr(2);
  Picture p;
  switch (text[1]) {
    case 's':
    case 'S':
      p.kind = Kind::kText;
      p.width = read_size(rest);
      if (p.width < 1 || p.width > kMaxTextWidth) malformed(text);
      return p;
    case 'n':
    case 'N': {
      p.kind = Kind::kNumber;
      const size_t dot = rest.find('.');
      p.width = read_size(rest.substr(0, dot));
      p.decimals = dot == std::string_view::npos ? 0 : read_size(rest.substr(dot + 1));
      if (p.width < 1 || p.width > kMaxNumberWidth || p.decimals < 0 || p.decimals >= p.width)
        malformed(text);
      return p;
    }
    case 'd':
    case 'D':
      p.kind = Kind::kDate;
      p.width = 10;
      if (rest == "6" || rest == "17") {
        p.separator = '/';
      } else if (rest == "6.") {
        p.separator = '.';
      } else {
        malformed(text);
      }
      return p;
    case 't':
    case 'T':
      p.kind = Kind::kTime;
      p.width = 8;
      if (rest == "4") {
        p.separator = ':';
      } else if (rest == "4.") {
        p.separator = '.';
      } else {
        malformed(text);
      }
      return p;
    default:
      malformed(text);
  }
}

double round_decimal(double value, int digits) {
  if (digits < 0) throw std::invalid_argument("round_decimal: negative number of decimals");
  // Beyond 340 decimals every finite double is already exact.
  if (!std::isfinite(value) || digits > 340) return value;
  const Fixed f = round_fixed(value, digits);
  std::string s = (f.negative ? "-" : "") + f.integer + "." + f.fraction + "0";
  double out = 0;
  // The largest doubles read to fifteen digits round up past the largest double; they are
  // whole numbers, with nothing to round.
  if (std::from_chars(s.data(), s.data() + s.size(), out).ec == std::errc::result_out_of_range)
    return value;
  return out;
}

double round_hundredths(double value) { return round_decimal(value, 2); }

std::string format(const Picture& picture, double value) {
  switch (picture.kind) {
    case Picture::Kind::kNumber:
      return format_number(picture, value);
    case Picture::Kind::kDate:
      return format_date(picture, value);
    case Picture::Kind::kTime:
      return format_time(picture, value);
    case Picture::Kind::kText:
      break;
  }
  return cut(plain_number(value), picture.width);
}

std::string format(const Picture& picture, std::string_view value) {
  if (picture.kind != Picture::Kind::kText)
    throw std::invalid_argument("a text is shown only through an @s picture");
  return cut(value, picture.width);
}

ParseResult parse_value(const Picture& picture, std::string_view input) {
  switch (picture.kind) {
    case Picture::Kind::kNumber:
      return parse_number(picture, input);
    case Picture::Kind::kDate:
      return parse_date(input);
    case Picture::Kind::kTime:
      return parse_time(input);
    case Picture::Kind::kText:
      break;
  }
  ParseResult r;
  r.text = cut(input, picture.width);
  return r;
}

}  // namespace platform::text
