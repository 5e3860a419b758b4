#pragma once
// A report page as data: what is drawn where, and nothing about how. The band engine
// (report.h) makes pages; the renderers (report_render.h) draw them; page files keep them
// between the two, one file per page.
//
// Units and coordinates: every length is in thousandths of an inch ("mils"); x grows from the
// left edge of the paper to the right, y from the top edge downwards. A letter page is 8500 x
// 11000 upright and 11000 x 8500 in landscape. Font sizes alone are in points (1 pt = 1000/72
// mils).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::report {

constexpr int kLetterWidth = 8500;    // mils
constexpr int kLetterHeight = 11000;  // mils

// A rectangle on the page (or in a band): left, top, width, height, in mils.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

enum class Align { left, center, right };

struct Font {
  std::string typeface = "Arial";  // Arial is drawn with metric-compatible Liberation Sans
  int size = 10;                   // points
  bool bold = false;
  bool italic = false;
  std::uint32_t colour = 0x000000;  // 0xRRGGBB
};

// What a text means beyond its characters.
enum class Fill {
  none,
  // The page numbering: the first "xxxxx" of the text becomes the page number and the second
  // the page count once the report is complete (fill_page_numbers, CONTEOPAGINAS).
  page_numbers,
};

// One line of text (UTF-8), aligned horizontally inside `box` and clipped to it. The top of
// the font's ascent sits at box.y; a text wider than the box starts at the box's left edge and
// is cut at its right edge, whatever its alignment. A box of width 0 cuts nothing: the text
// then starts at box.x (left), is centred on it (center) or ends at it (right).
struct Text {
  Box box;
  std::string text;
  Font font;
  Align align = Align::left;
  Fill fill = Fill::none;
};

// A straight rule from (x1, y1) to (x2, y2); `width` is the pen width in mils.
struct Line {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int width = 10;
  std::uint32_t colour = 0x000000;
};

// A rectangle outline of pen `width` (mils), optionally filled with `fill_colour`.
struct Rect {
  Box box;
  int width = 10;
  std::uint32_t colour = 0x000000;
  bool filled = false;
  std::uint32_t fill_colour = 0xFFFFFF;
};

// A picture (a PNG file) scaled into `box`, keeping its proportions and centred in the box.
// A file that cannot be read is drawn as a thin frame of the box.
struct Image {
  Box box;
  std::string file;
};

using Item = std::variant<Text, Line, Rect, Image>;

struct Page {
  int width = kLetterWidth;    // mils
  int height = kLetterHeight;  // mils
  std::vector<Item> items;     // drawn in this order
};

// Fills the page-numbering texts of `page` (Fill::page_numbers): "Pagina xxxxx de xxxxx"
// becomes "Pagina 3 de 12".
void fill_page_numbers(Page& page, int page_count, int page_number);

// Page files: one page in a small line-oriented UTF-8 text format of our own (a first line
// "QXPAGE 1", the paper size, then one line per item). write_page_file throws
// std::runtime_error when the file cannot be written; read_page_file gives nothing when the
// file cannot be opened, is empty or is not a page file.
void write_page_file(const Page& page, const std::string& path);
std::optional<Page> read_page_file(const std::string& path);

// Fills the page numbering of a page file where it lies (fill_page_numbers on the file); false
// when the file cannot be read or is not a page file, which is then left as it is.
bool number_page_file(const std::string& path, int page_count, int page_number);

}  // namespace platform::report
