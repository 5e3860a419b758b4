// The PDF is read back with poppler's pdftotext and pdfinfo.
#include <gtest/gtest.h>

#include <regex>

#include "platform/classes/report.h"
#include "platform/classes/report_render.h"
#include "tests/platform/classes/report_fixture.h"

using namespace platform::report;

namespace {

// Stacks the strings 300 mils apart from y = 1000, all starting at x = 1000, so a test can tell
// where each one lands. The rule at y = 900 and the frame from y = 800 give the page lines and
// boxes as well as text. With two strings y ends at 1600, so the frame is 800 high and closes
// below the last one.
Page page_with(const std::vector<std::string>& lines) {
  Page page;
  int y = 1000;
  for (const auto& l : lines) {
    page.items.push_back(Text{Box{1000, y, 6000, 180}, l, {}, Align::left, Fill::none});
    y += 300;
  }
  page.items.push_back(Line{1000, 900, 7000, 900, 10, 0});
  page.items.push_back(Rect{Box{900, 800, 6200, y - 800}, 10, 0, false, 0});
  return page;
}

// Gives -1 when pdfinfo prints no page count, so a failed read shows up as a wrong number in the
// caller's EXPECT_EQ. The output is kept in a named string because the match refers into it.
int pdf_pages(const std::string& pdf) {
  std::smatch m;
  std::string info = qxtest::run_tool({"pdfinfo", pdf});
  if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
  return std::stoi(m[1]);
}

// Page 0 reads the whole document; any other number is passed as both first and last page, so only
// that page's text comes back. The final "-" makes pdftotext write to its standard output rather
// than to a file.
std::string pdf_text(const std::string& pdf, int page = 0) {
  std::vector<std::string> args{"pdftotext", "-layout"};
  if (page > 0) args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
  args.insert(args.end(), {pdf, "-"});
  return qxtest::run_tool(args);
}

}  // namespace

class ReportPdf : public qxtest::ReportFiles {};

TEST_F(ReportPdf, TextsWithAccentsOnTheirPages) {
  std::vector<Page> pages{page_with({"Señor José Muñoz Peña", "Evaluación del año"}),
                          page_with({"ÁÉÍÓÚ Üü ¿Qué? ¡Sí! €"})};
  render_pdf(pages, path("r.pdf"));
  EXPECT_EQ(pdf_pages(path("r.pdf")), 2);
  std::string first = pdf_text(path("r.pdf"), 1), second = pdf_text(path("r.pdf"), 2);
  EXPECT_NE(first.find("Señor José Muñoz Peña"), std::string::npos) << first;
  EXPECT_NE(first.find("Evaluación del año"), std::string::npos) << first;
  // Finding the second page's text here would mean that pages run together.
  EXPECT_EQ(first.find("ÁÉÍÓÚ"), std::string::npos);
  EXPECT_NE(second.find("ÁÉÍÓÚ Üü ¿Qué? ¡Sí! €"), std::string::npos) << second;
}

TEST_F(ReportPdf, FontsAreEmbeddedArialMetrics) {
  Page page = page_with({"Normal"});
  Font bold;
  bold.bold = true;
  page.items.push_back(Text{Box{1000, 3000, 3000, 180}, "Negrita", bold, Align::left, Fill::none});
  render_pdf({page}, path("f.pdf"));
  std::string fonts = qxtest::run_tool({"pdffonts", path("f.pdf")});
  EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
  // Looks through the whole pdffonts table, in which a font that is not embedded has "no" in a
  // column of its own.
  EXPECT_EQ(fonts.find(" no  "), std::string::npos) << "every font embedded:\n" << fonts;
}

TEST_F(ReportPdf, PaperSizeAndLandscape) {
  Page upright = page_with({"vertical"});
  Page turned = page_with({"horizontal"});
  // A landscape page is just one with its width and height swapped; the two sizes share one
  // document to show that each page keeps its own.
  turned.width = kLetterHeight;
  turned.height = kLetterWidth;
  render_pdf({upright, turned}, path("s.pdf"));
  // Given a page range, pdfinfo prints a size line for each page. At 0.072 points to the mil, 8500
  // x 11000 mils is 612 x 792 points.
  std::string info = qxtest::run_tool({"pdfinfo", "-f", "1", "-l", "2", path("s.pdf")});
  EXPECT_NE(info.find("Page    1 size:  612 x 792 pts (letter)"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  792 x 612 pts"), std::string::npos) << info;
}

TEST_F(ReportPdf, AlignmentAndClipping) {
  // pdftotext -bbox gives each word's place, in points from the top-left.
  Page page;
  page.items.push_back(Text{Box{1000, 1000, 4000, 180}, "Derecha", {}, Align::right, Fill::none});
  page.items.push_back(Text{Box{1000, 2000, 4000, 180}, "Centro", {}, Align::center, Fill::none});
  page.items.push_back(
      Text{Box{1000, 3000, 400, 180}, "Cortado", {}, Align::right, Fill::none});  // too wide
  render_pdf({page}, path("a.pdf"));
  std::string html = qxtest::run_tool({"pdftotext", "-bbox", path("a.pdf"), "-"});
  // Gives xMin, yMin and xMax of a word in mils, or -1 for all three when it is missing, which no
  // check below accepts. One mil is 0.072 points, so an xMax of 360 becomes 5000. The word goes
  // into the pattern unescaped, so it must be plain letters.
  auto word_box = [&](const std::string& word) {
    std::smatch m;
    std::regex re("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">" +
                  word + "<");
    if (!std::regex_search(html, m, re)) return std::array<double, 3>{-1, -1, -1};
    // In mils, as the page was laid out.
    return std::array<double, 3>{std::stod(m[1]) / 0.072, std::stod(m[2]) / 0.072,
                                 std::stod(m[3]) / 0.072};
  };
  auto right = word_box("Derecha");
  // The box runs from 1000 to 1000 + 4000, so right-aligned text has to end at 5000.
  EXPECT_NEAR(right[2], 5000, 15) << html;
  EXPECT_NEAR(right[1], 1000, 40);
  auto centre = word_box("Centro");
  // The middle of the word is compared with the middle of the box, 1000 + 4000 / 2, which needs no
  // knowledge of the word's width.
  EXPECT_NEAR((centre[0] + centre[2]) / 2, 3000, 15) << html;
  // A text wider than its box starts at the box's left edge, whatever its alignment, and is
  // cut at the right (pdftotext still finds the whole word under the clip).
  auto cut = word_box("Cortado");
  EXPECT_NEAR(cut[0], 1000, 15) << html;
}

TEST_F(ReportPdf, FromPageFilesLeavingOutWhatCannotBeRead) {
  write_page_file(page_with({"Primera"}), path("p1.qpg"));
  std::ofstream(path("p2.qpg"), std::ios::binary);  // empty
  write_page_file(page_with({"Tercera"}), path("p3.qpg"));
  // Neither the empty file nor the missing one stops the run or leaves a blank page: the count
  // covers only pages drawn, and the third text moves up to page 2.
  int n = render_pdf_files({path("p1.qpg"), path("p2.qpg"), path("missing.qpg"), path("p3.qpg")},
                           path("r.pdf"));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(pdf_pages(path("r.pdf")), 2);
  EXPECT_NE(pdf_text(path("r.pdf"), 2).find("Tercera"), std::string::npos);
}

TEST_F(ReportPdf, StreamedFromTheLayoutWithPageNumbers) {
  // The report's way: page files, numbered once the count is known, then the PDF.
  PageFileSink files(path("p"));
  Layout layout(PageFormat{}, &files);
  Band header;
  header.height = 1250;
  // The x's only hold the place of the numbers. The total is unknown while pages are being laid
  // out, so fill_page_numbers puts the numbers in afterwards.
  header.add(
      Text{Box{6000, 0, 2177, 180}, "Pagina xxxxx de xxxxx", {}, Align::right, Fill::page_numbers});
  layout.set_header(header);
  for (int i = 0; i < 70; ++i) {
    Band b;
    b.height = 292;
    b.text(0, 50, 3000, 180, "Línea " + std::to_string(i));
    layout.print(b);
  }
  // Has to come before the files are counted, since the last page is only partly filled: 70 bands
  // make pages of 29, 29 and 12.
  layout.finish();
  ASSERT_EQ(files.files().size(), 3u);  // 29 bands of 292 fill the 8490 of a body
  EXPECT_EQ(files.files()[0], path("p0001.qpg"));
  // Each page file is read, numbered and written back under its own name, so the list in the sink
  // still holds for rendering. Page numbers start at 1, hence n + 1.
  for (int n = 0; n < 3; ++n) {
    auto page = read_page_file(files.files()[n]);
    ASSERT_TRUE(page);
    fill_page_numbers(*page, 3, n + 1);
    write_page_file(*page, files.files()[n]);
  }
  render_pdf_files(files.files(), path("r.pdf"));
  EXPECT_EQ(pdf_pages(path("r.pdf")), 3);
  EXPECT_NE(pdf_text(path("r.pdf"), 2).find("Pagina 2 de 3"), std::string::npos);
  EXPECT_NE(pdf_text(path("r.pdf"), 2).find("Línea 29"), std::string::npos);
  EXPECT_NE(pdf_text(path("r.pdf"), 3).find("Línea 69"), std::string::npos);
}

TEST_F(ReportPdf, TheSampleReportOfTheBenchmarks) {
  int pages = render_sample_pdf(300, path("bench.pdf"));
  EXPECT_GT(pages, 5);
  EXPECT_EQ(pdf_pages(path("bench.pdf")), pages);
  EXPECT_NE(pdf_text(path("bench.pdf"), 1).find("Pagina 1 de " + std::to_string(pages)),
            std::string::npos);
  // Its page files are cleaned up: only the PDF is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ReportPdf, AnEmptyDocumentAndAFolderThatDoesNotExist) {
  render_pdf({}, path("empty.pdf"));
  EXPECT_TRUE(std::filesystem::exists(path("empty.pdf")));
  EXPECT_THROW(render_pdf({page_with({"x"})}, path("no/such/r.pdf")), std::runtime_error);
}

TEST_F(ReportPdf, TheWriterAsTheLayoutsSink) {
  PdfWriter pdf(path("w.pdf"));
  Layout layout(PageFormat{}, &pdf);
  // A new page is asked for after the last band too, yet three pages are expected: a break with
  // nothing after it adds no blank page.
  for (int i = 0; i < 3; ++i) {
    Band b;
    b.height = 200;
    b.text(0, 0, 3000, 180, "Grupo " + std::to_string(i));
    layout.print(b);
    layout.new_page();
  }
  layout.finish();  // closes the document
  EXPECT_EQ(pdf.pages(), 3);
  EXPECT_EQ(pdf_pages(path("w.pdf")), 3);
  EXPECT_NE(pdf_text(path("w.pdf"), 3).find("Grupo 2"), std::string::npos);
  EXPECT_THROW(pdf.add(Page{}), std::runtime_error) << "a closed document takes no page";
}
