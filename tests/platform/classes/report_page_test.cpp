/*
 * Checks the file form of a laid out page: writing, reading back, and putting page numbers in
 * place of the "xxxxx" marks. One sample page with awkward values goes through the round trip and
 * through the numbering of a file already written. The reader is also given damaged files, each of
 * which must be refused as a whole rather than read in part. Numbering in memory serves as the
 * reference for numbering on disk, so the two must agree.
 */
#include "platform/classes/report_page.h"

#include <gtest/gtest.h>

#include "tests/platform/classes/report_fixture.h"

using namespace platform::report;

namespace {

// The tests reach these items by index, so a new one belongs at the end and the present order must
// stay.
Page sample_page() {
  Page page;
  page.width = kLetterHeight;
  page.height = kLetterWidth;
  Font font;
  font.typeface = "Times New Roman";
  font.size = 12;
  font.bold = true;
  font.italic = true;
  font.colour = 0x1F3A5C;
  // The text mixes a tab, a line break and a backslash followed by the letter n. A writer that
  // escaped the line break but not the backslash would read that last pair back as a line break.
  page.items.push_back(Text{Box{302, 365, 2000, 180}, "Año: señor José\tÍñigo\\n\r\nfin", font,
                            Align::right, Fill::none});
  page.items.push_back(Text{
      Box{6000, 365, 2177, 180}, "Pagina xxxxx de xxxxx", {}, Align::center, Fill::page_numbers});
  page.items.push_back(Text{Box{0, 0, 0, 0}, "", {}, Align::left, Fill::none});
  page.items.push_back(Line{302, 1635, 8490, 1635, 15, 0x808080});
  // A negative x, for an item that starts left of the page's origin, and a line width of 0 must
  // both survive the file.
  page.items.push_back(Rect{Box{-5, 10, 300, 400}, 0, 0x000000, true, 0xEEEEEE});
  page.items.push_back(Image{Box{302, 365, 1200, 600}, "/ruta con espacios/logó.png"});
  return page;
}

}  // namespace

TEST(ReportPages, FillPageNumbers) {
  struct Case {
    std::string text;
    Fill fill;
    std::string filled;
  };
  const Case cases[] = {
      {"Pagina xxxxx de xxxxx", Fill::page_numbers, "Pagina 3 de 12"},
      {"xxxxx", Fill::page_numbers, "3"},
      {"Sin marcas", Fill::page_numbers, "Sin marcas"},
      {"Pagina xxxxx de xxxxx", Fill::none, "Pagina xxxxx de xxxxx"},  // not a numbering
  };
  for (const auto& c : cases) {
    Page page;
    page.items.push_back(Text{Box{}, c.text, {}, Align::left, c.fill});
    // The total comes before the page's own number: with (12, 3) the first mark becomes 3 and the
    // second 12. A lone mark gets the page's number.
    fill_page_numbers(page, 12, 3);
    EXPECT_EQ(std::get<Text>(page.items[0]).text, c.filled);
    // A second numbering changes nothing: the marks are gone.
    fill_page_numbers(page, 99, 98);
    EXPECT_EQ(std::get<Text>(page.items[0]).text, c.filled);
  }
}

class ReportPageFiles : public qxtest::ReportFiles {};

TEST_F(ReportPageFiles, WriteAndReadBackEveryItem) {
  const Page page = sample_page();
  write_page_file(page, path("p.qpg"));
  auto back = read_page_file(path("p.qpg"));
  // An assertion, not an expectation, since the lines below dereference the result.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, page.width);
  EXPECT_EQ(back->height, page.height);
  ASSERT_EQ(back->items.size(), page.items.size());
  auto t = std::get<Text>(back->items[0]);
  auto t0 = std::get<Text>(page.items[0]);
  EXPECT_EQ(t.text, t0.text);
  EXPECT_EQ(t.font.typeface, "Times New Roman");
  EXPECT_EQ(t.font.size, 12);
  EXPECT_TRUE(t.font.bold);
  EXPECT_TRUE(t.font.italic);
  EXPECT_EQ(t.font.colour, 0x1F3A5Cu);
  EXPECT_EQ(t.align, Align::right);
  EXPECT_EQ(t.box.x, 302);
  EXPECT_EQ(t.box.h, 180);
  EXPECT_EQ(std::get<Text>(back->items[1]).fill, Fill::page_numbers);
  EXPECT_EQ(std::get<Text>(back->items[1]).align, Align::center);
  EXPECT_EQ(std::get<Text>(back->items[2]).text, "");
  auto l = std::get<Line>(back->items[3]);
  EXPECT_EQ(l.x2, 8490);
  EXPECT_EQ(l.width, 15);
  EXPECT_EQ(l.colour, 0x808080u);
  auto r = std::get<Rect>(back->items[4]);
  EXPECT_EQ(r.box.x, -5);
  EXPECT_EQ(r.width, 0);
  EXPECT_TRUE(r.filled);
  EXPECT_EQ(r.fill_colour, 0xEEEEEEu);
  EXPECT_EQ(std::get<Image>(back->items[5]).file, "/ruta con espacios/logó.png");
}

TEST_F(ReportPageFiles, WhatIsNotAPageFileReadsAsNothing) {
  struct Case {
    const char* name;
    std::string content;
  };
  // Most cases keep the lines before the fault valid, so the refusal comes from the fault itself.
  // An L line needs six numbers and "short line" gives three; in the last case the 7 stands where
  // the alignment is read.
  const Case cases[] = {
      {"empty", ""},
      {"other file", "GIF89a..."},
      {"no size", "QXPAGE 1\n"},
      {"bad size", "QXPAGE 1\nP\t0\t11000\n"},
      {"unknown item", "QXPAGE 1\nP\t8500\t11000\nX\t1\n"},
      {"short line", "QXPAGE 1\nP\t8500\t11000\nL\t1\t2\t3\n"},
      {"letters in a number", "QXPAGE 1\nP\t8500\t11000\nL\t1\t2\t3\t4x\t5\t0\n"},
      {"bad escape", "QXPAGE 1\nP\t8500\t11000\nI\t1\t2\t3\t4\tlogo\\q\n"},
      {"cut escape", "QXPAGE 1\nP\t8500\t11000\nI\t1\t2\t3\t4\tlogo\\\n"},
      {"alignment out of range",
       "QXPAGE 1\nP\t8500\t11000\nT\t1\t2\t3\t4\t7\t0\t10\t0\t0\t0\tArial\tx\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The unnamed stream is closed at the end of this statement, so the whole content is on disk
    // before it is read.
    std::ofstream(path("bad.qpg"), std::ios::binary | std::ios::trunc) << c.content;
    EXPECT_FALSE(read_page_file(path("bad.qpg")));
  }
  EXPECT_FALSE(read_page_file(path("missing.qpg")));
  // The smallest good file, for contrast.
  std::ofstream(path("good.qpg"), std::ios::binary | std::ios::trunc)
      << "QXPAGE 1\nP\t8500\t11000\nL\t1\t2\t3\t4\t5\t0\n";
  auto good = read_page_file(path("good.qpg"));
  ASSERT_TRUE(good);
  EXPECT_EQ(good->items.size(), 1u);
}

TEST_F(ReportPageFiles, AFileThatCannotBeWrittenThrows) {
  // The writer does not create missing folders, and it reports the failure by throwing, unlike the
  // reader, which returns nothing.
  EXPECT_THROW(write_page_file(Page{}, path("no/such/folder/p.qpg")), std::runtime_error);
}

TEST_F(ReportPageFiles, NumberingAPageFileWhereItLies) {
  struct Case {
    int count, number;
    std::string filled;
    bool same_size;  // written over the old bytes
  };
  // The marked text has 21 characters. "Pagina 1 de 3" has 13, which leaves the eight spare bytes,
  // while the last case needs 25 and cannot fit in the old place.
  const Case cases[] = {
      {3, 1, "Pagina 1 de 3", true},                           // eight bytes spare: a filler line
      {12345, 1234, "Pagina 1234 de 12345", true},             // one byte spare: a blank line
      {12345, 12345, "Pagina 12345 de 12345", true},           // just as long
      {1234567, 1234567, "Pagina 1234567 de 1234567", false},  // longer: the file is rewritten
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filled);
    Page page = sample_page();
    // Written afresh for each case, because numbering uses up the marks.
    write_page_file(page, path("p.qpg"));
    auto before = std::filesystem::file_size(path("p.qpg"));
    ASSERT_TRUE(number_page_file(path("p.qpg"), c.count, c.number));
    EXPECT_EQ(std::filesystem::file_size(path("p.qpg")) == before, c.same_size);
    auto back = read_page_file(path("p.qpg"));
    ASSERT_TRUE(back);
    fill_page_numbers(page, c.count, c.number);
    // An equal count shows that the filler or blank line left in the spare bytes is not read as an
    // item.
    ASSERT_EQ(back->items.size(), page.items.size());
    EXPECT_EQ(std::get<Text>(back->items[1]).text, c.filled);
    EXPECT_EQ(std::get<Text>(back->items[0]).text, std::get<Text>(page.items[0]).text);
    EXPECT_EQ(std::get<Image>(back->items[5]).file, std::get<Image>(page.items[5]).file);
  }
  std::ofstream(path("empty.qpg"), std::ios::binary);
  EXPECT_FALSE(number_page_file(path("empty.qpg"), 1, 1));
  EXPECT_FALSE(number_page_file(path("missing.qpg"), 1, 1));
  // A failed numbering must not leave a new file behind.
  EXPECT_FALSE(std::filesystem::exists(path("missing.qpg")));
}
