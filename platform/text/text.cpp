/*
 * Measures, trims, compares and checks UTF-8 text byte by byte without decoding it, and formats
 * numbers. Counting and cutting rest on one rule: a character starts at each byte that is not a
 * continuation byte. Codes are compared after both sides pass through clip() and upper(), so
 * trailing blanks and case do not count. The functions keep no state.
 */
#include "platform/text/text.h"

namespace platform::text {

std::string_view clip(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return s.substr(0, n);
}

static bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

int length(std::string_view s) {
  int n = 0;
  for (unsigned char c : s) n += !is_continuation(c);
  return n;
}

std::string cut(std::string_view s, int width) {
  s = clip(s);
  if (width <= 0) return std::string(s);
  int chars = 0;
  size_t i = 0;
  for (; i < s.size(); ++i) {
    if (!is_continuation(static_cast<unsigned char>(s[i]))) {
      // Stopping where character width + 1 starts keeps every byte of the last one: "año" cut to 2
      // stops at offset 3 and gives "añ".
      if (chars == width) break;
      ++chars;
    }
  }
  // The cut can end on a blank: "ab cd" cut to 3 leaves "ab ", which becomes "ab".
  return std::string(clip(s.substr(0, i)));
}

std::string upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 'a' && c <= 'z') {
      out.push_back(static_cast<char>(c - 32));
    } else if (c == 0xC3 && i + 1 < s.size()) {
      // Latin-1 supplement lower case letters U+00E0..U+00FE (but not U+00F7, division sign)
      // map to U+00C0..U+00DE: the second byte loses 0x20.
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      out.push_back(static_cast<char>(c));
      if (d >= 0xA0 && d <= 0xBE && d != 0xB7) d -= 0x20;
      out.push_back(static_cast<char>(d));
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool same_code(std::string_view a, std::string_view b) { return upper(clip(a)) == upper(clip(b)); }

BadCharacter refused_character(std::string_view s, bool line_breaks) {
  int position = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (is_continuation(c)) continue;
    ++position;
    if (c < 0x20) {
      if (c == '\t' || (line_breaks && (c == '\n' || c == '\r'))) continue;
      return {c, position, i, 1};
    }
    if (c == 0x7F) return {c, position, i, 1};
    // U+0080..U+009F are written C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < s.size()) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      // After C2 the second byte equals the code point, so C2 85 is reported as 0x85.
      if (d >= 0x80 && d <= 0x9F) return {d, position, i, 2};
    }
  }
  return {};
}

std::string character_name(long code) {
  const std::string number = " (código " + std::to_string(code) + ")";
  if (code == 0) return "el carácter nulo" + number;
  if (code == '\n' || code == '\r') return "un salto de línea" + number;
  return "un carácter de control" + number;
}

}  // namespace platform::text

#include <cmath>
#include <cstdio>

namespace platform::text {
std::string plain_number(double value) {
  // Negative zero also equals 0, so it does not print as "-0".
  if (value == 0) return "0";
  char buf[64];
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string s = buf;
  if (s.find('e') != std::string::npos) {
    // 0.00001234 came out as 1.234e-05 above, so it is redone with six decimals: "0.000012".
    std::snprintf(buf, sizeof buf, "%.6f", value);
    s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // -0.0000001 becomes "-0.000000", then "-0" after trimming.
    if (s == "-0") s = "0";
  }
  return s;
}
}  // namespace platform::text
