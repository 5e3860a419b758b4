/*
 * Turns the text of a cell into a number and back. The parse functions trim the cell, take a blank
 * one as 0 without error, and hand back a reason instead of throwing when the text does not fit.
 * The format functions write forms that the parse functions accept, so a change to one side needs
 * its match on the other. guard_formula and unguard_formula are such a pair for texts.
 */
#include "suite/exchange/values.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/text/dates.h"

namespace suite::exchange {

using platform::db::Type;

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// The integer part's digits with thousands groups of three taken out; false when a group is not
// of three digits.
bool ungroup(std::string_view part, char group, std::string& out) {
  // Appends to out, which may already hold the sign. 1.234.567 gives 1, then 234, then 567, so
  // 1234567; 12.34 grouped by points fails because its last group has two digits.
  size_t first = part.find(group);
  if (first == std::string_view::npos) {
    out.append(part);
    return true;
  }
  // The leading group must have one to three digits.
  if (first == 0 || first > 3) return false;
  out.append(part.substr(0, first));
  size_t at = first;
  while (at != std::string_view::npos) {
    size_t next = part.find(group, at + 1);
    size_t len = (next == std::string_view::npos ? part.size() : next) - at - 1;
    if (len != 3) return false;
    out.append(part.substr(at + 1, 3));
    at = next;
  }
  return true;
}

Parsed failure(std::string reason) {
  Parsed p;
  p.error = std::move(reason);
  return p;
}

}  // namespace

// Rewrites the cell into plain, a form strtod reads, and then checks it against the type. For
// -1.234,56 the sign goes in first, the comma is the decimal mark and the point the group, so
// plain becomes -1234.56.
Parsed parse_number(std::string_view cell, Type type) {
  std::string_view s = trim(cell);
  if (s.empty()) return {};
  const std::string shown = "\"" + std::string(s) + "\"";
  std::string_view mantissa = s, exponent;
  if (size_t e = s.find_first_of("eE"); e != std::string_view::npos) {
    mantissa = s.substr(0, e);
    exponent = s.substr(e + 1);
  }
  std::string plain;
  size_t at = 0;
  if (!mantissa.empty() && (mantissa[0] == '-' || mantissa[0] == '+')) {
    if (mantissa[0] == '-') plain += '-';
    at = 1;
  }
  std::string_view body = mantissa.substr(at);
  for (char c : body)
    if (!digit(c) && c != '.' && c != ',') return failure(shown + " no es un número");
  size_t points = 0, commas = 0;
  for (char c : body) {
    if (c == '.') ++points;
    if (c == ',') ++commas;
  }
  // The decimal separator is the last one written when both appear, the only one when it
  // appears once; a separator written more than once groups thousands.
  char decimal = 0, group = 0;
  if (points && commas) {
    decimal = body.find_last_of(".,") == body.rfind('.') ? '.' : ',';
    group = decimal == '.' ? ',' : '.';
    // The decimal mark may appear once only, so 1.234,56,7 is refused. As it is also the last
    // mark, the fraction after it holds nothing but digits.
    if ((decimal == '.' ? points : commas) != 1) return failure(shown + " no es un número");
  } else if (points == 1 || commas == 1) {
    // A lone separator is decimal even before three digits: 1.234 is read as 1.234, not 1234, and
    // an integer type then refuses it for its fraction.
    decimal = points ? '.' : ',';
  } else if (points || commas) {
    group = points ? '.' : ',';
  }
  std::string_view whole = body, fraction;
  if (decimal) {
    size_t d = body.find(decimal);
    whole = body.substr(0, d);
    fraction = body.substr(d + 1);
  }
  if (group) {
    if (!ungroup(whole, group, plain)) return failure(shown + " no es un número");
  } else {
    plain.append(whole);
  }
  // Either side of the decimal mark may be empty, but not both: ,5 and 5, are numbers, a comma
  // alone is not.
  bool any_digit = false;
  for (char c : whole) any_digit |= digit(c);
  for (char c : fraction) any_digit |= digit(c);
  if (!any_digit) return failure(shown + " no es un número");
  if (!fraction.empty()) plain += "." + std::string(fraction);
  // The second test catches an E with nothing after it, as in 2E, which leaves exponent empty and
  // is refused below. 2,5E3 becomes 2.5e3, so 2500.
  if (!exponent.empty() || s.find_first_of("eE") != std::string_view::npos) {
    size_t i = 0;
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) i = 1;
    if (i >= exponent.size()) return failure(shown + " no es un número");
    for (size_t k = i; k < exponent.size(); ++k)
      if (!digit(exponent[k])) return failure(shown + " no es un número");
    plain += "e" + std::string(exponent);
  }
  double value = std::strtod(plain.c_str(), nullptr);
  // Too large an exponent, such as 1e999, overflows to infinity and stops here.
  if (!std::isfinite(value)) return failure(shown + " no es un número");
  double low = 0, high = 0;
  switch (type) {
    case Type::Long:
      low = -2147483648.0, high = 2147483647.0;
      break;
    case Type::Short:
      low = -32768, high = 32767;
      break;
    case Type::Byte:
      low = 0, high = 255;
      break;
    case Type::Time:
      // Hundredths of a second in 24 hours: 24 * 360000 = 8640000, the limit itself included.
      low = 0, high = 8640000;
      break;
    // Types not listed above skip the whole-number and range checks.
    default: {
      Parsed p;
      p.number = value;
      return p;
    }
  }
  if (value != std::floor(value)) return failure(shown + " no es un número entero");
  if (value < low || value > high)
    return failure(shown + " está fuera del rango permitido (" + format_number(low, type) +
                   " a " + format_number(high, type) + ")");
  Parsed p;
  p.number = value;
  return p;
}

Parsed parse_date(std::string_view cell) {
  std::string_view s = trim(cell);
  if (s.empty()) return {};
  const std::string shown = "\"" + std::string(s) + "\"";
  const std::string reason = shown + " no es una fecha válida (dd/mm/aaaa o aaaa-mm-dd)";
  auto number = [](std::string_view part, int& out) {
    // At most four digits, so the sum below cannot overflow an int.
    if (part.empty() || part.size() > 4) return false;
    out = 0;
    for (char c : part) {
      if (!digit(c)) return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  int y = 0, m = 0, d = 0;
  if (size_t a = s.find('/'); a != std::string_view::npos) {
    size_t b = s.find('/', a + 1);
    if (b == std::string_view::npos) return failure(reason);
    std::string_view ys = s.substr(b + 1);
    // Drops a time written after the date, as in 5/3/2024 10:30.
    if (size_t blank = ys.find(' '); blank != std::string_view::npos) ys = ys.substr(0, blank);
    if (!number(s.substr(0, a), d) || s.substr(0, a).size() > 2 ||
        !number(s.substr(a + 1, b - a - 1), m) || s.substr(a + 1, b - a - 1).size() > 2 ||
        !number(ys, y))
      return failure(reason);
    if (ys.size() != 4) return failure(shown + ": el año debe tener cuatro cifras");
  } else {
    // The length test comes first because the fixed positions after it are read without further
    // checks. Beyond ten characters, only a blank or a T may follow the date.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-' || (s.size() > 10 && s[10] != ' ' && s[10] != 'T') ||
        !number(s.substr(0, 4), y) || !number(s.substr(5, 2), m) || !number(s.substr(8, 2), d))
      return failure(reason);
  }
  // Years before 1801 are refused even where the calendar has the date.
  if (y < 1801 || !platform::text::valid_date(y, m, d)) return failure(reason);
  Parsed p;
  p.number = platform::text::day_number(y, m, d);
  return p;
}

// Fills parts from left to right, with n as the part being read; the separators allowed at each n
// keep it from passing 3. A missing seconds part stays 0. For 08:30:15.25 the result is ((8 * 60 +
// 30) * 60 + 15) * 100 + 25 = 3061525.
Parsed parse_time(std::string_view cell) {
  std::string_view s = trim(cell);
  if (s.empty()) return {};
  const std::string reason = "\"" + std::string(s) + "\" no es una hora válida (hh:mm:ss)";
  int parts[4] = {0, 0, 0, 0};
  int n = 0;
  size_t digits = 0;
  for (char c : s) {
    if (digit(c)) {
      parts[n] = parts[n] * 10 + (c - '0');
      if (++digits > 2) return failure(reason);
    } else if ((c == ':' && n < 2) || (c == '.' && n == 2) || (c == ',' && n == 2)) {
      if (digits == 0) return failure(reason);
      ++n;
      digits = 0;
    } else {
      return failure(reason);
    }
  }
  // The cell must end in a digit and hold at least one colon, so 08: and 08 are both refused.
  if (digits == 0 || n < 1 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return failure(reason);
  Parsed p;
  p.number = ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 100.0 + parts[3];
  return p;
}

std::string format_number(double value, Type type) {
  // Fixed notation of a very large or very small double runs to more than 300 characters, hence
  // the size.
  char buf[400];
  std::to_chars_result r;
  // Without a precision, to_chars gives the fewest digits that read back to the same double:
  // 1234.5 becomes 1234,5. No thousands marks are written, so parse_number takes the single comma
  // as decimal. Types other than Real lose any fraction in the cast.
  if (type == Type::Real)
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  else
    r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == '.') c = ',';
  if (s == "-0") s = "0";
  return s;
}

std::string format_date(int day_number) {
  if (day_number <= 0) return {};
  auto ymd = platform::text::civil(day_number);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", ymd.day, ymd.month, ymd.year);
  return buf;
}

std::string format_time(double hundredths) {
  // 3061525 splits into 8 hours, 30 minutes, 15 seconds and 25 hundredths, written 08:30:15.25.
  long h = static_cast<long>(hundredths);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld.%02ld", h / 360000, h / 6000 % 60, h / 100 % 60,
                h % 100);
  return buf;
}

namespace {
// Leading apostrophes are skipped, so '=A1 counts as a formula start as well. It is guarded as
// ''=A1, and reading takes one apostrophe off and gives '=A1 back.
bool formula_start(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] == '\'') ++i;
  return i < t.size() && (t[i] == '=' || t[i] == '+' || t[i] == '-' || t[i] == '@' ||
                           t[i] == '\t' || t[i] == '\r');
}
}  // namespace

std::string guard_formula(std::string_view text) {
  if (formula_start(text)) return "'" + std::string(text);
  return std::string(text);
}

std::string unguard_formula(std::string_view text) {
  // Only an apostrophe in front of a formula start is removed; 'hola keeps its own.
  if (!text.empty() && text[0] == '\'' && formula_start(text)) return std::string(text.substr(1));
  return std::string(text);
}

}  // namespace suite::exchange
