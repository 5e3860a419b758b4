// Windows metafiles of report pages. A placeable metafile at 1000 units to the inch, so that
// the page's mils go into the records unchanged. Texts are written in the Western code page
// (1252) with fonts of the Western character set, which is how a metafile reader knows what
// "ñ" and the accented letters are.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/classes/report_fonts.h"
#include "platform/classes/report_render.h"

namespace platform::report {

namespace {

// Record functions.
constexpr std::uint16_t META_EOF = 0x0000;
constexpr std::uint16_t META_SETBKMODE = 0x0102;
constexpr std::uint16_t META_SETMAPMODE = 0x0103;
constexpr std::uint16_t META_SETTEXTALIGN = 0x012E;
constexpr std::uint16_t META_SELECTOBJECT = 0x012D;
constexpr std::uint16_t META_DELETEOBJECT = 0x01F0;
constexpr std::uint16_t META_SETTEXTCOLOR = 0x0209;
constexpr std::uint16_t META_SETWINDOWORG = 0x020B;
constexpr std::uint16_t META_SETWINDOWEXT = 0x020C;
constexpr std::uint16_t META_LINETO = 0x0213;
constexpr std::uint16_t META_MOVETO = 0x0214;
constexpr std::uint16_t META_CREATEPENINDIRECT = 0x02FA;
constexpr std::uint16_t META_CREATEFONTINDIRECT = 0x02FB;
constexpr std::uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr std::uint16_t META_RECTANGLE = 0x041B;
constexpr std::uint16_t META_EXTTEXTOUT = 0x0A32;
constexpr std::uint16_t META_STRETCHDIB = 0x0F43;

constexpr std::uint16_t MM_ANISOTROPIC = 8;
constexpr std::uint16_t TRANSPARENT = 1;
constexpr std::uint16_t TA_LEFT = 0;  // with TA_TOP (0)
constexpr std::uint16_t ETO_CLIPPED = 0x0004;
constexpr std::uint16_t PS_SOLID = 0, PS_NULL = 5;
constexpr std::uint16_t BS_SOLID = 0, BS_NULL = 1;
constexpr std::uint8_t ANSI_CHARSET = 0;
constexpr std::uint8_t VARIABLE_PITCH_SWISS = 0x22;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;

// Windows colours are 0x00BBGGRR.
std::uint32_t colorref(std::uint32_t rgb) {
  // Red and blue change places: 0xFF8000 becomes 0x000080FF.
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Holds values at the ends of the 16-bit range: 40000 becomes 32767, where a plain cast would wrap
// to -25536.
std::int16_t clamp16(long v) { return static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L)); }

// The code points of code page 1252 that are not those of Latin-1.
unsigned char cp1252(char32_t c) {
  // ASCII and 0xA0 to 0xFF have the same numbers in both sets: "ñ", U+00F1, is byte 0xF1. The rest
  // goes on to the table, and what is not there becomes one '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  static const std::pair<char32_t, unsigned char> extra[] = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
      {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
      {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
      {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
      {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
      {0x017E, 0x9E}, {0x0178, 0x9F}};
  for (auto [code, byte] : extra)
    if (code == c) return byte;
  return '?';
}

// Turns one page into the bytes of a placeable metafile. The draw overloads select the pen, brush
// or font they need, then append their records to body_; finish() puts the headers in front, as
// they hold sizes known only at the end. The page is held by reference and must outlive the
// object, and build() is meant for one call, since body_ is not emptied.
class Metafile {
 public:
  explicit Metafile(const Page& page) : page_(page) {}

  std::string build() {
    record(META_SETMAPMODE, {MM_ANISOTROPIC});
    record(META_SETWINDOWORG, {0, 0});
    // Parameters run in the reverse order of the GDI call's, so height comes before width here,
    // and y before x in the records for lines and texts.
    record(META_SETWINDOWEXT, {word(page_.height), word(page_.width)});
    record(META_SETBKMODE, {TRANSPARENT});
    // The paper itself, white and without an outline: it gives the picture the page's extent,
    // which readers that size a metafile by what it draws would otherwise shrink to the ink.
    draw(Rect{Box{0, 0, page_.width, page_.height}, 0, 0, true, 0xFFFFFF});
    for (const auto& item : page_.items) std::visit([this](const auto& i) { draw(i); }, item);
    record(META_EOF, {});
    return finish();
  }

 private:
  using Words = std::vector<std::uint16_t>;

  // Negative numbers go in as two's complement: -167 is 0xFF59.
  static std::uint16_t word(long v) { return static_cast<std::uint16_t>(clamp16(v)); }
  static void dword(Words& w, std::uint32_t v) {
    w.push_back(v & 0xFFFF);
    w.push_back(v >> 16);
  }

  void record(std::uint16_t function, const Words& params) {
    // Sizes count 16-bit words, including the two of the size itself and the one of the function:
    // a record with one parameter is 4.
    std::uint32_t size = 3 + params.size();
    dword(body_, size);
    body_.push_back(function);
    body_.insert(body_.end(), params.begin(), params.end());
    max_record_ = std::max(max_record_, size);
  }

  // The object table: a new object takes the lowest free slot, as a player numbers them.
  std::uint16_t create(std::uint16_t function, const Words& params) {
    // slots_ has to mirror the player's table, because records name objects only by index. With
    // slots 0 and 1 taken the new object gets 2; once 0 is deleted, the next one gets 0.
    record(function, params);
    auto free = std::find(slots_.begin(), slots_.end(), false);
    std::size_t index = free - slots_.begin();
    if (free == slots_.end())
      slots_.push_back(true);
    else
      *free = true;
    return static_cast<std::uint16_t>(index);
  }

  // The new object is selected before the old one is deleted, since an object must not be deleted
  // while it is selected. With pen 0 current and 2 just made: select 2, delete 0, and slot 0 is
  // free again.
  void select(int& current, std::uint16_t made) {
    record(META_SELECTOBJECT, {made});
    if (current >= 0) {
      record(META_DELETEOBJECT, {static_cast<std::uint16_t>(current)});
      slots_[current] = false;
    }
    current = made;
  }

  // Writes a pen only when style, width or colour differ from the current one. Width 0 gives the
  // null pen, which draws no outline.
  void use_pen(int width, std::uint32_t colour) {
    std::uint16_t style = width > 0 ? PS_SOLID : PS_NULL;
    auto key = std::make_tuple(style, width, colour);
    if (pen_ >= 0 && key == pen_key_) return;
    Words p{style, word(std::max(width, 0)), 0};
    dword(p, colorref(colour));
    select(pen_, create(META_CREATEPENINDIRECT, p));
    pen_key_ = key;
  }

  void use_brush(bool filled, std::uint32_t colour) {
    // Without a fill the colour is left out of the key, so unfilled shapes in a row share one
    // hollow brush.
    auto key = std::make_pair(filled, filled ? colour : 0u);
    if (brush_ >= 0 && key == brush_key_) return;
    Words b{filled ? BS_SOLID : BS_NULL};
    dword(b, colorref(filled ? colour : 0));
    b.push_back(0);
    select(brush_, create(META_CREATEBRUSHINDIRECT, b));
    brush_key_ = key;
  }

  void use_font(const Font& f) {
    auto key = std::make_tuple(f.typeface, f.size, f.bold, f.italic);
    if (font_ < 0 || key != font_key_) {
      // A negative height asks for the size of the characters themselves, without the internal
      // leading, which matches how cairo sizes a font.
      Words lf{word(-std::lround(detail::font_mils(f))), 0, 0, 0,
               static_cast<std::uint16_t>(f.bold ? 700 : 400)};
      lf.push_back(static_cast<std::uint16_t>(f.italic ? 1 : 0));  // italic, underline
      lf.push_back(ANSI_CHARSET << 8);                             // strike-out, charset
      lf.push_back(0);                                             // precisions
      lf.push_back(VARIABLE_PITCH_SWISS << 8);                     // quality, pitch
      std::string face = f.typeface.empty() ? "Arial" : f.typeface;
      // The name field is 32 bytes with its closing zero, so at most 31 bytes of the name are
      // kept.
      face.resize(32, '\0');
      face[31] = '\0';
      for (std::size_t i = 0; i < face.size(); i += 2)
        lf.push_back(static_cast<unsigned char>(face[i]) |
                     (static_cast<unsigned char>(face[i + 1]) << 8));
      select(font_, create(META_CREATEFONTINDIRECT, lf));
      font_key_ = key;
    }
    // The colour belongs to the drawing state, not to the font object, so it has its own record
    // and a change of colour alone makes no new font.
    if (!text_colour_set_ || text_colour_ != f.colour) {
      Words c;
      dword(c, colorref(f.colour));
      record(META_SETTEXTCOLOR, c);
      text_colour_ = f.colour;
      text_colour_set_ = true;
    }
  }

  void align(std::uint16_t a) {
    if (align_ == a) return;
    record(META_SETTEXTALIGN, {a, 0});
    align_ = a;
  }

  void draw(const Text& t) {
    if (t.text.empty()) return;
    std::string bytes;
    for (char32_t c : detail::code_points(detail::valid_utf8(t.text))) bytes += cp1252(c);
    use_font(t.font);
    int width = text_width(t.text, t.font);
    bool clip = t.box.w > 0 && width > t.box.w;
    // Placed from the left with the widths the PDF uses (Liberation Sans has Arial's), rather
    // than left to the reader's alignment: readers measure with fonts of their own.
    long x = t.box.x;
    if (!clip && t.align == Align::center) x += (t.box.w - width) / 2;
    if (!clip && t.align == Align::right) x += t.box.w - width;
    align(TA_LEFT);
    // The count is taken before the padding byte is added below, so that byte is not drawn.
    Words p{word(t.box.y), word(x), static_cast<std::uint16_t>(bytes.size()),
            clip ? ETO_CLIPPED : std::uint16_t{0}};
    if (clip) {
      // The clip rectangle is present only with ETO_CLIPPED. It is at least 1.2 times the font
      // size high, so a box lower than the text does not set its height.
      long bottom = t.box.y + std::max<long>(t.box.h, std::lround(detail::font_mils(t.font) * 1.2));
      p.insert(p.end(), {word(t.box.x), word(t.box.y), word(t.box.x + t.box.w), word(bottom)});
    }
    // Records are made of whole words: three characters take two words, the last one filled up
    // with a zero byte.
    if (bytes.size() % 2) bytes += '\0';
    for (std::size_t i = 0; i < bytes.size(); i += 2)
      p.push_back(static_cast<unsigned char>(bytes[i]) |
                  (static_cast<unsigned char>(bytes[i + 1]) << 8));
    record(META_EXTTEXTOUT, p);
  }

  void draw(const Line& l) {
    // A width of 0 would select the null pen and lose the line.
    use_pen(std::max(l.width, 1), l.colour);
    record(META_MOVETO, {word(l.y1), word(l.x1)});
    record(META_LINETO, {word(l.y2), word(l.x2)});
  }

  void draw(const Rect& r) {
    use_pen(r.width, r.colour);
    use_brush(r.filled, r.fill_colour);
    record(META_RECTANGLE,
           {word(r.box.y + r.box.h), word(r.box.x + r.box.w), word(r.box.y), word(r.box.x)});
  }

  void draw(const Image& i) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(i.file.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(png) == CAIRO_FORMAT_INVALID) {
      cairo_surface_destroy(png);
      // A picture that cannot be loaded leaves a grey frame 5 mils wide in its place, as in the
      // PDF.
      draw(Rect{i.box, 5, 0x808080, false, 0});
      return;
    }
    cairo_surface_flush(png);
    int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    // Sizes past 32767 would be clamped by word() and no longer match the bitmap's header.
    if (w > 0 && h > 0 && w < 32768 && h < 32768 && i.box.w > 0 && i.box.h > 0) {
      // Drawn into a white 32-bit picture first, whatever the PNG's own format.
      cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
      cairo_t* cr = cairo_create(rgb);
      // Transparent parts of the PNG come out white.
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_set_source_surface(cr, png, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(rgb);
      stretch_dib(i.box, rgb, w, h);
      cairo_surface_destroy(rgb);
    }
    cairo_surface_destroy(png);
  }

  void stretch_dib(const Box& box, cairo_surface_t* rgb, int w, int h) {
    // Fits the picture whole and centred: in a 1200 x 600 box at the origin, 200 x 200 pixels
    // scale by 3 to 600 x 600, placed at x 300.
    double scale = std::min(static_cast<double>(box.w) / w, static_cast<double>(box.h) / h);
    long dw = std::lround(w * scale), dh = std::lround(h * scale);
    long dx = box.x + (box.w - dw) / 2, dy = box.y + (box.h - dh) / 2;
    const unsigned char* data = cairo_image_surface_get_data(rgb);
    int stride = cairo_image_surface_get_stride(rgb);
    // Bitmap rows are padded to multiples of 4 bytes: 5 pixels are 15 bytes and take 16. This also
    // makes the total even, which the packing into words below relies on.
    std::size_t row = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    std::string bits(row * h, '\0');
    for (int y = 0; y < h; ++y) {  // bottom-up rows of blue, green, red
      const auto* src = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      char* dst = &bits[row * (h - 1 - y)];
      for (int x = 0; x < w; ++x) {
        std::uint32_t px = src[x];
        dst[x * 3] = static_cast<char>(px & 0xFF);
        dst[x * 3 + 1] = static_cast<char>((px >> 8) & 0xFF);
        dst[x * 3 + 2] = static_cast<char>((px >> 16) & 0xFF);
      }
    }
    Words p;
    dword(p, SRCCOPY);
    // Colour use, then the source's height, width, y and x, then the target's in the same order.
    p.insert(p.end(), {0, word(h), word(w), 0, 0, word(dh), word(dw), word(dy), word(dx)});
    dword(p, 40);  // the bitmap's header
    dword(p, static_cast<std::uint32_t>(w));
    // A positive height declares the rows bottom-up, as they were written above.
    dword(p, static_cast<std::uint32_t>(h));
    p.push_back(1);
    p.push_back(24);
    dword(p, 0);
    dword(p, static_cast<std::uint32_t>(bits.size()));
    dword(p, 0), dword(p, 0), dword(p, 0), dword(p, 0);
    for (std::size_t k = 0; k < bits.size(); k += 2)
      p.push_back(static_cast<unsigned char>(bits[k]) |
                  (static_cast<unsigned char>(bits[k + 1]) << 8));
    record(META_STRETCHDIB, p);
  }

  std::string finish() {
    Words out;
    // The placeable header: key, handle, bounds, units to the inch, reserved, checksum.
    Words placeable;
    dword(placeable, 0x9AC6CDD7);
    placeable.insert(placeable.end(), {0, 0, 0, word(page_.width), word(page_.height), 1000});
    dword(placeable, 0);
    // The checksum is the XOR of the ten words before it. For a page of 8500 x 11000 mils that is
    // 0x5F35.
    std::uint16_t sum = 0;
    for (auto w : placeable) sum ^= w;
    placeable.push_back(sum);
    out = placeable;
    // The metafile header: in memory, nine words, version 3.
    Words header{1, 9, 0x0300};
    // The size counts these nine words and the records, not the eleven words of the placeable
    // header.
    dword(header, static_cast<std::uint32_t>(9 + body_.size()));
    // slots_ does not shrink, so its size is the most objects alive at once: a pen, a brush and a
    // font, plus a new one made before its predecessor is deleted, so 4 at most.
    header.push_back(static_cast<std::uint16_t>(std::max<std::size_t>(slots_.size(), 1)));
    dword(header, max_record_);
    header.push_back(0);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), body_.begin(), body_.end());
    std::string bytes(out.size() * 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
      bytes[2 * i] = static_cast<char>(out[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(out[i] >> 8);
    }
    return bytes;
  }

  const Page& page_;
  Words body_;
  std::uint32_t max_record_ = 0;
  std::vector<bool> slots_;
  int pen_ = -1, brush_ = -1, font_ = -1;
  std::tuple<std::uint16_t, int, std::uint32_t> pen_key_;
  std::pair<bool, std::uint32_t> brush_key_;
  std::tuple<std::string, int, bool, bool> font_key_;
  std::uint32_t text_colour_ = 0;
  bool text_colour_set_ = false;
  int align_ = -1;
};

}  // namespace

// The picture is complete in memory before the file is opened, so an exception while building it
// leaves an existing file as it was.
void render_wmf(const Page& page, const std::string& wmf_path) {
  std::string bytes = Metafile(page).build();
  std::ofstream file(wmf_path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // A failed open, write or close leaves the stream in error, so one check covers the three.
  if (!file) throw std::runtime_error("No se pudo escribir la página " + wmf_path);
}

std::vector<std::string> copy_pages_to_metafiles(const std::vector<std::string>& page_files,
                                                 const std::string& base,
                                                 const std::string& list_header) {
  std::vector<std::string> written;
  for (const auto& file : page_files) {
    auto page = read_page_file(file);
    if (!page) continue;
    char digits[16];
    // Numbered by what was written: if the second of three files cannot be read, the third becomes
    // base002.wmf.
    std::snprintf(digits, sizeof digits, "%03zu", written.size() + 1);
    std::string name = base + digits + ".wmf";
    render_wmf(*page, name);
    written.push_back(std::move(name));
  }
  const std::string list = base + ".wkt";
  std::error_code ignored;
  // A list left by an earlier report would send that report's pages on.
  std::filesystem::remove(list, ignored);
  // Comes after the removal, so that an old list is dropped even when nothing was copied.
  if (written.empty()) return written;
  std::ofstream out(list, std::ios::binary | std::ios::trunc);
  out << list_header << '\n';
  for (const auto& name : written) out << name << '\n';
  out.close();
  if (!out) throw std::runtime_error("No se pudo escribir la lista de páginas " + list);
  return written;
}

}  // namespace platform::report
