// The PDF renderer. The cairo context is scaled so that its units are the page's mils; each
// page is drawn and shown as it comes, and cairo writes it out then, so the document's memory
// stays that of one page (plus the fonts and pictures it has used).
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/classes/report_fonts.h"
#include "platform/classes/report_render.h"

namespace platform::report {

namespace {

// Turns report pages into a PDF, one page at a time. A PdfWriter opens the surface and context in
// its constructor, and pages from a layout, a vector or page files alike go through add(), which
// sets the page size, switches to mils, hands each item to the draw overload of its type and shows
// the page. Cairo errors stick to the context, so add() checks once per page; close() finishes the
// file and throws on a late error, and from then on add() refuses pages. A mil is 0.072 points, so
// 8500 mils make 612.
constexpr double kPointsPerMil = 72.0 / 1000.0;

// Reads 0xRRGGBB and ignores the top byte; 0x808080 gives 128 / 255, about 0.5, for each channel.
void set_colour(cairo_t* cr, std::uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

}  // namespace

// Owns the cairo objects through raw pointers. A null cr tells add() that the document is closed,
// a null surface tells close() the same.
struct PdfWriter::Impl {
  std::string path;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::map<std::string, cairo_surface_t*> images;  // the same picture is embedded once

  ~Impl() { release(); }

  // Nulls what it frees, so that the destructor can run it again after close() has.
  void release() {
    for (auto& [file, image] : images)
      if (image) cairo_surface_destroy(image);
    images.clear();
    if (cr) cairo_destroy(cr);
    cr = nullptr;
    if (surface) cairo_surface_destroy(surface);
    surface = nullptr;
  }

  [[noreturn]] void fail(const char* what) {
    throw std::runtime_error("No se pudo escribir el documento " + path + ": " + what);
  }

  // A file that cannot be loaded is kept as null, so it is tried once per document and not on
  // every page.
  cairo_surface_t* image(const std::string& file) {
    auto it = images.find(file);
    if (it != images.end()) return it->second;
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(png);
      png = nullptr;
    }
    images.emplace(file, png);
    return png;
  }

  void draw(const Text& t) {
    if (t.text.empty()) return;
    // Invalid UTF-8 would put the context in an error state and fail the whole page.
    std::string text = detail::valid_utf8(t.text);
    cairo_scaled_font_t* font = detail::scaled_font(t.font);
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(font, &fe);
    int width = text_width(text, t.font);
    double x = t.box.x;
    if (t.align == Align::center) x += (t.box.w - width) / 2.0;
    if (t.align == Align::right) x += t.box.w - width;
    // A box without width sets no limit, so its text is not clipped.
    bool clip = t.box.w > 0 && width > t.box.w;
    if (clip) {
      cairo_save(cr);
      cairo_rectangle(cr, t.box.x, t.box.y, t.box.w,
                      std::max<double>(t.box.h, fe.ascent + fe.descent));
      cairo_clip(cr);
      x = t.box.x;  // what does not fit is cut at the right, whatever the alignment
    }
    cairo_set_font_face(cr, detail::font_face(t.font));
    cairo_set_font_size(cr, detail::font_mils(t.font));
    cairo_set_font_options(cr, detail::font_options());
    set_colour(cr, t.font.colour);
    // The box gives the top of the text, cairo wants the baseline: hence the ascent.
    cairo_move_to(cr, x, t.box.y + fe.ascent);
    cairo_show_text(cr, text.c_str());
    if (clip) cairo_restore(cr);
  }

  void draw(const Line& l) {
    set_colour(cr, l.colour);
    cairo_set_line_width(cr, std::max(l.width, 1));
    cairo_move_to(cr, l.x1, l.y1);
    cairo_line_to(cr, l.x2, l.y2);
    cairo_stroke(cr);
  }

  void draw(const Rect& r) {
    cairo_rectangle(cr, r.box.x, r.box.y, r.box.w, r.box.h);
    if (r.filled) {
      set_colour(cr, r.fill_colour);
      cairo_fill_preserve(cr);
    }
    if (r.width > 0) {
      set_colour(cr, r.colour);
      cairo_set_line_width(cr, r.width);
      cairo_stroke(cr);
    } else {
      // Without a stroke the path would still be current and join the next shape.
      cairo_new_path(cr);
    }
  }

  void draw(const Image& i) {
    cairo_surface_t* png = image(i.file);
    if (!png) {
      draw(Rect{i.box, 5, 0x808080, false, 0});
      return;
    }
    int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    if (w <= 0 || h <= 0 || i.box.w <= 0 || i.box.h <= 0) return;
    // The smaller ratio keeps the proportions: 300 x 100 pixels in a 1200 x 600 box scale by 4 to
    // 1200 x 400, with 100 mils free above and below.
    double scale = std::min(static_cast<double>(i.box.w) / w, static_cast<double>(i.box.h) / h);
    cairo_save(cr);
    cairo_translate(cr, i.box.x + (i.box.w - w * scale) / 2, i.box.y + (i.box.h - h * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
};

// The letter size is provisional, as add() sets each page's own. On failure impl_ is deleted here
// because the destructor does not run when the constructor throws.
PdfWriter::PdfWriter(const std::string& path) : impl_(new Impl) {
  impl_->path = path;
  impl_->surface = cairo_pdf_surface_create(path.c_str(), kLetterWidth * kPointsPerMil,
                                            kLetterHeight * kPointsPerMil);
  if (cairo_surface_status(impl_->surface) != CAIRO_STATUS_SUCCESS) {
    std::string why = cairo_status_to_string(cairo_surface_status(impl_->surface));
    delete impl_;
    throw std::runtime_error("No se pudo crear el documento " + path + ": " + why);
  }
  cairo_pdf_surface_set_metadata(impl_->surface, CAIRO_PDF_METADATA_CREATOR, "qxev");
  impl_->cr = cairo_create(impl_->surface);
}

PdfWriter::~PdfWriter() {
  try {
    close();
  } catch (...) {
  }
  delete impl_;
}

void PdfWriter::page(Page&& page, int) { add(page); }

void PdfWriter::add(const Page& page) {
  if (!impl_->cr) throw std::runtime_error("El documento " + impl_->path + " ya está cerrado");
  cairo_t* cr = impl_->cr;
  // Has to come before anything is drawn on the page.
  cairo_pdf_surface_set_size(impl_->surface, page.width * kPointsPerMil,
                             page.height * kPointsPerMil);
  cairo_save(cr);
  cairo_scale(cr, kPointsPerMil, kPointsPerMil);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  for (const auto& item : page.items) std::visit([this](const auto& i) { impl_->draw(i); }, item);
  cairo_restore(cr);
  cairo_show_page(cr);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    impl_->fail(cairo_status_to_string(cairo_status(cr)));
  ++pages_;
}

void PdfWriter::finish(int) { close(); }

// The status is read before release() frees the surface, and the error is thrown after it, so a
// second close() returns at once.
void PdfWriter::close() {
  if (!impl_->surface) return;
  cairo_destroy(impl_->cr);
  impl_->cr = nullptr;
  cairo_surface_finish(impl_->surface);
  cairo_status_t status = cairo_surface_status(impl_->surface);
  impl_->release();
  if (status != CAIRO_STATUS_SUCCESS) impl_->fail(cairo_status_to_string(status));
}

void render_pdf(const std::vector<Page>& pages, const std::string& pdf_path) {
  PdfWriter pdf(pdf_path);
  for (const auto& page : pages) pdf.add(page);
  pdf.close();
}

int render_pdf_files(const std::vector<std::string>& page_files, const std::string& pdf_path) {
  PdfWriter pdf(pdf_path);
  for (const auto& file : page_files)
    if (auto page = read_page_file(file)) pdf.add(*page);
  pdf.close();
  return pdf.pages();
}

}  // namespace platform::report
