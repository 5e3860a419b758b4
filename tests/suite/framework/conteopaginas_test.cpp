/*
 * Writes small page files, runs CONTEOPAGINAS on each with the page total and its own number, and
 * reads them back to see what changed. The count goes into the text whose fill is page_numbers and
 * into no other. Files that are empty, hold something else or do not exist must come out exactly
 * as they went in.
 */
#include <gtest/gtest.h>

#include "platform/classes/report_page.h"
#include "suite/framework/output.h"
#include "tests/platform/classes/report_fixture.h"

using namespace platform::report;

class Conteopaginas : public qxtest::ReportFiles {};

TEST_F(Conteopaginas, NumbersEachPageFileOfAReport) {
  std::vector<std::string> files;
  for (int n = 1; n <= 3; ++n) {
    Page page;
    page.items.push_back(Text{
        Box{6000, 365, 2177, 180}, "Pagina xxxxx de xxxxx", {}, Align::right, Fill::page_numbers});
    // This text has the same xxxxx mark but no fill, so it shows that the fill, not the mark,
    // selects what is numbered.
    page.items.push_back(
        Text{Box{302, 365, 2000, 180}, "Compañía xxxxx", {}, Align::left, Fill::none});
    files.push_back(path("p" + std::to_string(n) + ".qpg"));
    write_page_file(page, files.back());
  }
  for (int n = 1; n <= 3; ++n) suite::CONTEOPAGINAS(files[n - 1], 3, n);
  for (int n = 1; n <= 3; ++n) {
    auto page = read_page_file(files[n - 1]);
    ASSERT_TRUE(page);
    EXPECT_EQ(std::get<Text>(page->items[0]).text, "Pagina " + std::to_string(n) + " de 3");
    EXPECT_EQ(std::get<Text>(page->items[1]).text, "Compañía xxxxx") << "only the numbering";
  }
}

TEST_F(Conteopaginas, APageFileThatCannotBeReadIsLeftAsItIs) {
  // The unnamed stream closes at the end of the statement, leaving a file of zero bytes.
  std::ofstream(path("empty.qpg"), std::ios::binary);
  std::ofstream(path("other.qpg"), std::ios::binary) << "no es una página";
  suite::CONTEOPAGINAS(path("empty.qpg"), 2, 1);
  suite::CONTEOPAGINAS(path("other.qpg"), 2, 2);
  suite::CONTEOPAGINAS(path("missing.qpg"), 2, 2);
  EXPECT_EQ(qxtest::read_all(path("empty.qpg")), "");
  EXPECT_EQ(qxtest::read_all(path("other.qpg")), "no es una página");
  EXPECT_FALSE(std::filesystem::exists(path("missing.qpg")));
}
