#pragma once
// The report manager: a band engine that lays bands out on pages. A report is a page header
// and footer drawn on every page and a run of bands printed one under the other in the body
// area; a band that does not fit in what is left of the body starts a new page. Pages are data
// (report_page.h); they are kept until finish(), or handed to a PageSink as each one is
// complete, so that a long report holds one page at a time.
//
// Units: mils (thousandths of an inch) throughout, as in report_page.h. Items in a band are
// placed relative to the band's top-left corner; the engine moves them to the page.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/report_page.h"

namespace platform::report {

// A band: a strip of the report `height` mils high holding items relative to its top-left.
struct Band {
  int height = 0;
  std::vector<Item> items;

  // Builders; x, y, w, h are relative to the band, in mils.
  Band& text(int x, int y, int w, int h, std::string text, const Font& font = {},
             Align align = Align::left);
  Band& line(int x1, int y1, int x2, int y2, int width = 10);
  Band& rect(int x, int y, int w, int h, int width = 10);
  Band& image(int x, int y, int w, int h, std::string file);
  // Adds any item as it is (its coordinates relative to the band).
  Band& add(Item item);
};

// Where the parts of a page go, in mils from the paper's top-left corner.
struct PageFormat {
  bool landscape = false;  // swaps the paper's width and height
  Box body{302, 1635, 8188, 8490};
  int header_x = 302, header_y = 365;    // top-left of the page header band
  int footer_x = 302, footer_y = 10156;  // top-left of the page footer band

  int paper_width() const { return landscape ? kLetterHeight : kLetterWidth; }
  int paper_height() const { return landscape ? kLetterWidth : kLetterHeight; }
};

// Receives each page as soon as it is complete; `number` counts from 1.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void page(Page&& page, int number) = 0;
  // Called once by Layout::finish() after the last page.
  virtual void finish(int page_count) { (void)page_count; }
};

// Writes every page to its own page file `prefix` + the page number as four digits + ".qpg"
// (e.g. "/tmp/rpt/p0001.qpg"); files() gives their names in page order.
class PageFileSink : public PageSink {
 public:
  explicit PageFileSink(std::string prefix);
  void page(Page&& page, int number) override;
  const std::vector<std::string>& files() const { return files_; }

 private:
  std::string prefix_;
  std::vector<std::string> files_;
};

class Layout {
 public:
  // Without a sink the pages are kept and finish() returns them.
  explicit Layout(PageFormat format = {}, PageSink* sink = nullptr);

  // The header is drawn when a page opens (its first band is printed), the footer when the
  // page closes, each with the band as it was set at that moment: a header or footer set
  // between bands shows its new values from the next page that opens or closes.
  void set_header(Band header);
  void set_footer(Band footer);

  // Prints `band` under the previous one; when it does not fit in what is left of the body it
  // goes to the top of a new page. A band taller than the whole body is printed alone on a
  // page and cut at the body's bottom edge.
  void print(const Band& band);
  // A group break: the next band printed starts a new page. Does nothing on a page that has
  // no band yet, so that no empty page is ever made.
  void new_page();

  // Mils of body left below the last band on the current page (the whole body before the
  // first band of a page).
  int remaining() const;
  // Pages closed so far, plus the open one.
  int page_count() const;

  // Closes the last page and returns the pages kept (none when a sink took them). A report in
  // which nothing was printed has no page at all.
  std::vector<Page> finish();

  const PageFormat& format() const { return format_; }

 private:
  void open_page();
  void close_page();
  void place(const Band& band, int x, int y, int clip_bottom);

  PageFormat format_;
  PageSink* sink_;
  Band header_, footer_;
  std::vector<Page> pages_;
  Page current_;
  bool open_ = false;
  bool break_pending_ = false;
  bool has_band_ = false;  // the open page holds a band of the body
  int y_ = 0;              // where the next band goes, mils from the top of the paper
  int closed_ = 0;
};

// Text measurement with the fonts the renderers draw with.
// The width in mils of `text` (UTF-8) in `font`.
int text_width(const std::string& text, const Font& font);
// Breaks `text` into lines no wider than `width` mils: at blanks where it can, inside a word
// that is wider than a whole line, and always at line breaks in the text ("\n", "\r\n").
// An empty text gives no line; an empty line inside the text stays as an empty line.
std::vector<std::string> break_lines(const std::string& text, int width, const Font& font);

}  // namespace platform::report
