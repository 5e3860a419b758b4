// Fonts and the measurement of texts: the widths the engine breaks lines with are the widths
// the PDF draws.
#include <map>
#include <memory>
#include <tuple>

#include "platform/classes/report.h"
#include "platform/classes/report_fonts.h"

namespace platform::report {

namespace detail {

namespace {

using FaceKey = std::tuple<std::string, bool, bool>;
using SizeKey = std::tuple<std::string, bool, bool, int>;

struct FaceRelease {
  void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
struct ScaledRelease {
  void operator()(cairo_scaled_font_t* f) const { cairo_scaled_font_destroy(f); }
};

struct Cache {
  std::map<FaceKey, std::unique_ptr<cairo_font_face_t, FaceRelease>> faces;
  std::map<SizeKey, std::unique_ptr<cairo_scaled_font_t, ScaledRelease>> sizes;
};

Cache& cache() {
  thread_local Cache c;
  return c;
}

// A byte sequence's length as one UTF-8 character, or 0 when it is not one.
std::size_t utf8_length(const std::string& s, std::size_t i, char32_t* cp) {
  auto b = static_cast<unsigned char>(s[i]);
  std::size_t n;
  char32_t c;
  if (b < 0x80) {
    *cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    n = 2, c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, c = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, c = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  // Overlong forms, surrogates and what lies past the last code point are not characters.
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  *cp = c;
  return n;
}

}  // namespace

const cairo_font_options_t* font_options() {
  static cairo_font_options_t* options = [] {
    auto* o = cairo_font_options_create();
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    return o;
  }();
  return options;
}

cairo_font_face_t* font_face(const Font& font) {
  auto& faces = cache().faces;
  FaceKey key{font.typeface, font.bold, font.italic};
  auto it = faces.find(key);
  if (it == faces.end()) {
    auto* face =
        cairo_toy_font_face_create(font.typeface.empty() ? "Arial" : font.typeface.c_str(),
                                   font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    it = faces.emplace(key, std::unique_ptr<cairo_font_face_t, FaceRelease>(face)).first;
  }
  return it->second.get();
}

cairo_scaled_font_t* scaled_font(const Font& font) {
  auto& sizes = cache().sizes;
  SizeKey key{font.typeface, font.bold, font.italic, font.size};
  auto it = sizes.find(key);
  if (it == sizes.end()) {
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, font_mils(font), font_mils(font));
    cairo_matrix_init_identity(&identity);
    auto* scaled = cairo_scaled_font_create(font_face(font), &size, &identity, font_options());
    it = sizes.emplace(key, std::unique_ptr<cairo_scaled_font_t, ScaledRelease>(scaled)).first;
  }
  return it->second.get();
}

std::string valid_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    std::size_t n = utf8_length(text, i, &cp);
    if (n == 0) {
      out += '?';
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

std::u32string code_points(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    std::size_t n = utf8_length(text, i, &cp);
    out += n ? cp : U'?';
    i += n ? n : 1;
  }
  return out;
}

}  // namespace detail

int text_width(const std::string& text, const Font& font) {
  if (text.empty()) return 0;
  cairo_text_extents_t extents;
  cairo_scaled_font_text_extents(detail::scaled_font(font), detail::valid_utf8(text).c_str(),
                                 &extents);
  return static_cast<int>(extents.x_advance + 0.5);
}

namespace {

// Start of the UTF-8 character that ends before byte `end`.
std::size_t previous_char(const std::string& s, std::size_t end) {
  std::size_t i = end - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

// Breaks one paragraph (no line breaks in it) into lines no wider than `width`.
void break_paragraph(const std::string& para, int width, const Font& font,
                     std::vector<std::string>& lines) {
  std::size_t start = 0;
  while (start < para.size()) {
    // Blanks at the start of a continued line are dropped; a paragraph's own indent stays.
    if (start > 0)
      while (start < para.size() && para[start] == ' ') ++start;
    if (start >= para.size()) break;
    std::string rest = para.substr(start);
    if (text_width(rest, font) <= width) {
      lines.push_back(rest);
      return;
    }
    // The longest run of whole words that fits; then the longest run of characters.
    std::size_t fit = 0;
    for (std::size_t blank = rest.find(' '); blank != std::string::npos;
         blank = rest.find(' ', blank + 1)) {
      if (blank == 0) continue;
      if (text_width(rest.substr(0, blank), font) > width) break;
      fit = blank;
    }
    if (fit == 0) {
      fit = rest.size();
      while (fit > 0 && text_width(rest.substr(0, fit), font) > width)
        fit = previous_char(rest, fit);
      if (fit == 0) {  // not even one character fits: give it a line of its own
        fit = 1;
        while (fit < rest.size() && (static_cast<unsigned char>(rest[fit]) & 0xC0) == 0x80) ++fit;
      }
    }
    std::string line = rest.substr(0, fit);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    start += fit;
  }
}

}  // namespace

std::vector<std::string> break_lines(const std::string& text, int width, const Font& font) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::string clean = detail::valid_utf8(text);
  std::size_t start = 0;
  while (true) {
    auto end = clean.find('\n', start);
    std::string para = clean.substr(start, end == std::string::npos ? end : end - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    for (auto& c : para)
      if (c == '\t') c = ' ';
    std::size_t before = lines.size();
    break_paragraph(para, width, font, lines);
    if (lines.size() == before) lines.emplace_back();  // an empty line stays a line
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // A text that ends with a line break has no empty line after it.
  if (lines.size() > 1 && lines.back().empty() && !clean.empty() && clean.back() == '\n')
    lines.pop_back();
  return lines;
}

}  // namespace platform::report
