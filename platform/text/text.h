#pragma once
// Text basics shared by every layer: clipping, cutting to a width, upper-casing.
// Text is UTF-8 throughout; widths count characters, not bytes.
#include <string>
#include <string_view>

namespace platform::text {

// The text without trailing blanks (blanks are never significant at the end of a field).
std::string_view clip(std::string_view s);

// The first `width` characters of `s`, clipped. A width of 0 or less leaves `s` only clipped.
std::string cut(std::string_view s, int width);

// Number of characters (code points) in UTF-8 text.
int length(std::string_view s);

// Upper case for the letters of Spanish texts: ASCII, and á é í ó ú ü ñ (also à è ì ò ù, ç).
// The database function qx_upper gives the same result on both back ends.
std::string upper(std::string_view s);

// Case-insensitive comparison of codes as the system compares them: clipped and upper-cased.
bool same_code(std::string_view a, std::string_view b);

// Where a text holds a character that no field may keep, and which one. The refused ones are
// the control characters: U+0000 to U+001F but the tab, U+007F, and U+0080 to U+009F. Line
// feed and carriage return are let through where `line_breaks` (texts of several lines).
struct BadCharacter {
  long code = -1;   // the code point; -1 when the text holds none
  int position = 0;  // in characters, from 1
  size_t offset = 0;  // in bytes, from 0
  size_t bytes = 0;   // its length in bytes
  explicit operator bool() const { return code >= 0; }
};
BadCharacter refused_character(std::string_view s, bool line_breaks);

// The character as a message names it: "el carácter nulo (código 0)", "un salto de línea
// (código 10)", "un carácter de control (código 27)".
std::string character_name(long code);

}  // namespace platform::text

namespace platform::text {
// A number in plain decimal form, without exponent or trailing zeros ("12", "0.5", "-3.25").
std::string plain_number(double value);
}  // namespace platform::text
