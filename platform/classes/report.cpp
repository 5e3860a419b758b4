/*
 * Builds bands of drawing items and stacks them down the body of successive pages. Printing a band
 * opens a page when none is open, which draws the header; a band that does not fit first closes
 * the page, which draws the footer and hands the page to the sink or to the kept list. Finishing
 * closes the last page.
 */
#include "platform/classes/report.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform::report {

Band& Band::text(int x, int y, int w, int h, std::string text, const Font& font, Align align) {
  items.emplace_back(std::in_place_type<Text>,
                     Text{Box{x, y, w, h}, std::move(text), font, align, Fill::none});
  return *this;
}

Band& Band::line(int x1, int y1, int x2, int y2, int width) {
  items.emplace_back(std::in_place_type<Line>, Line{x1, y1, x2, y2, width, 0x000000});
  return *this;
}

Band& Band::rect(int x, int y, int w, int h, int width) {
  Rect r;
  r.box = Box{x, y, w, h};
  r.width = width;
  items.emplace_back(std::in_place_type<Rect>, r);
  return *this;
}

Band& Band::image(int x, int y, int w, int h, std::string file) {
  items.emplace_back(std::in_place_type<Image>, Image{Box{x, y, w, h}, std::move(file)});
  return *this;
}

Band& Band::add(Item item) {
  items.push_back(std::move(item));
  return *this;
}

PageFileSink::PageFileSink(std::string prefix) : prefix_(std::move(prefix)) {}

void PageFileSink::page(Page&& page, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", number);
  std::string path = prefix_ + digits + ".qpg";
  write_page_file(page, path);
  files_.push_back(std::move(path));
}

namespace {

// The topmost point of an item, to tell whether it starts inside the body.
int top_of(const Item& item) {
  struct {
    int operator()(const Text& t) const { return t.box.y; }
    int operator()(const Line& l) const { return std::min(l.y1, l.y2); }
    int operator()(const Rect& r) const { return r.box.y; }
    int operator()(const Image& i) const { return i.box.y; }
  } top;
  return std::visit(top, item);
}

void shift(Item& item, int dx, int dy) {
  struct {
    int dx, dy;
    void operator()(Text& t) const { t.box.x += dx, t.box.y += dy; }
    void operator()(Line& l) const { l.x1 += dx, l.x2 += dx, l.y1 += dy, l.y2 += dy; }
    void operator()(Rect& r) const { r.box.x += dx, r.box.y += dy; }
    void operator()(Image& i) const { i.box.x += dx, i.box.y += dy; }
  } move{dx, dy};
  std::visit(move, item);
}

}  // namespace

Layout::Layout(PageFormat format, PageSink* sink) : format_(format), sink_(sink) {}

void Layout::set_header(Band header) { header_ = std::move(header); }
void Layout::set_footer(Band footer) { footer_ = std::move(footer); }

void Layout::open_page() {
  current_ = Page{};
  current_.width = format_.paper_width();
  current_.height = format_.paper_height();
  open_ = true;
  break_pending_ = false;
  has_band_ = false;
  y_ = format_.body.y;
  place(header_, format_.header_x, format_.header_y, -1);
}

// The footer goes in while the page is still held. The count rises before the hand-over, so the
// sink sees numbers from 1.
void Layout::close_page() {
  place(footer_, format_.footer_x, format_.footer_y, -1);
  open_ = false;
  ++closed_;
  if (sink_)
    sink_->page(std::move(current_), closed_);
  else
    pages_.push_back(std::move(current_));
  current_ = Page{};
}

// Works on copies, so a band can be printed again. With a clip edge, an item is dropped when its
// top is at or below it; one that starts above is kept whole. A negative edge turns this off, as
// for headers and footers.
void Layout::place(const Band& band, int x, int y, int clip_bottom) {
  for (const auto& item : band.items) {
    Item placed = item;
    shift(placed, x, y);
    if (clip_bottom >= 0 && top_of(placed) >= clip_bottom) continue;
    current_.items.push_back(std::move(placed));
  }
}

void Layout::print(const Band& band) {
  // Without the has_band_ test, a band taller than the body would close a page that is still
  // empty. With a body of 8490, a first band of 5000 leaves 3490, so a second one of 5000 starts a
  // new page.
  if (open_ && (break_pending_ || (has_band_ && band.height > remaining()))) close_page();
  if (!open_) open_page();
  const int bottom = format_.body.y + format_.body.h;
  place(band, format_.body.x, y_, bottom);
  y_ += band.height;
  has_band_ = true;
}

void Layout::new_page() {
  // Only notes the break: the page closes at the next print() or at finish(), so a break at the
  // end of a report adds no page.
  if (open_ && has_band_) break_pending_ = true;
}

int Layout::remaining() const {
  // With a break pending, the next band gets a fresh page, hence the whole body. Otherwise the
  // result is negative after a band taller than the body.
  if (!open_ || break_pending_) return format_.body.h;
  return format_.body.y + format_.body.h - y_;
}

int Layout::page_count() const { return closed_ + (open_ ? 1 : 0); }

std::vector<Page> Layout::finish() {
  if (open_) close_page();
  if (sink_) sink_->finish(closed_);
  return std::exchange(pages_, {});
}

}  // namespace platform::report
