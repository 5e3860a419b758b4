#pragma once
// The renderers: they draw pages (report_page.h) and decide nothing about the layout.
//   PDF, through cairo: what the preview shows and the printer prints.
//   Windows metafiles (".wmf"): one placeable metafile per page, for the "MetaFile" and
//   "Email" destinations.
// Every function throws std::runtime_error naming the file when it cannot be written.
#include <string>
#include <vector>

#include "platform/classes/report.h"
#include "platform/classes/report_page.h"

namespace platform::report {

// A PDF document that takes pages one at a time and draws each as it comes, so a long report
// never holds more than one page: use it as the Layout's sink, or feed it pages yourself.
// The document is complete after close() (also called by the destructor, which swallows
// errors; call close() to see them).
class PdfWriter : public PageSink {
 public:
  explicit PdfWriter(const std::string& path);
  ~PdfWriter() override;
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  void page(Page&& page, int number) override;
  void add(const Page& page);
  void finish(int page_count) override;
  void close();
  int pages() const { return pages_; }

 private:
  struct Impl;
  Impl* impl_;
  int pages_ = 0;
};

// The whole document at once. A document given no page at all still holds one blank page
// (cairo writes no PDF without one): a caller with nothing printed should say so instead.
void render_pdf(const std::vector<Page>& pages, const std::string& pdf_path);
// The document from page files, read one at a time; files that cannot be read are left out.
// Returns the pages written.
int render_pdf_files(const std::vector<std::string>& page_files, const std::string& pdf_path);

// One page as a placeable Windows metafile (1000 units to the inch, so the page's mils are
// the metafile's units): fonts, texts in the Western code page, rules, rectangles and the
// logo as a device-independent bitmap.
void render_wmf(const Page& page, const std::string& wmf_path);

// Copies the page files of a report to metafiles `base` + the counter as three digits + ".wmf"
// (base001.wmf, base002.wmf, ...), leaving out files that cannot be read or are empty (the
// counter counts only what was copied). When at least one was copied, writes the page list
// `base` + ".wkt": the line `list_header`, then one line per metafile name. Returns the
// metafile names written.
std::vector<std::string> copy_pages_to_metafiles(const std::vector<std::string>& page_files,
                                                 const std::string& base,
                                                 const std::string& list_header);

// For the benchmarks: lays out `bands` bands of a sample report (an employee band, a title
// and factor lines, with a header and footer on every page) and streams the pages to the PDF
// `pdf_path`. Returns the pages written.
int render_sample_pdf(int bands, const std::string& pdf_path);

}  // namespace platform::report
