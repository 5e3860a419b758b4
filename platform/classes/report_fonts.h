#pragma once
// What the report's measurement and its PDF renderer share: the fonts (through cairo and
// fontconfig, which draws Arial with Liberation Sans) and the checking of texts.
#include <cairo.h>

#include <string>

#include "platform/classes/report_page.h"

namespace platform::report::detail {

// Points to mils.
inline double font_mils(const Font& font) { return font.size * 1000.0 / 72.0; }

// The font face of a typeface and style, kept for the life of the thread.
cairo_font_face_t* font_face(const Font& font);
// The font scaled to its size in mils, without hinting, so that widths grow with the size
// alone and the PDF draws exactly what was measured. Kept for the life of the thread.
cairo_scaled_font_t* scaled_font(const Font& font);
// Options that switch hinting off, shared by the measurement and the PDF.
const cairo_font_options_t* font_options();

// `text` with every byte that is not part of valid UTF-8 replaced by "?": cairo refuses a
// whole text for one bad byte, and a record may hold one.
std::string valid_utf8(const std::string& text);

// The Unicode code points of valid UTF-8 (as valid_utf8 leaves it).
std::u32string code_points(const std::string& text);

}  // namespace platform::report::detail
