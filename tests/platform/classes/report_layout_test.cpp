/*
 * Checks how bands are laid out on pages and how text is measured and broken into lines. The
 * layout tests print bands of known heights into a body 1000 mils high, then compare the absolute
 * place of each item on the pages that finish() returns or, in one test, hands to a sink. The
 * expected places are therefore sums of the format's origin, the heights printed before and the
 * item's own offset. The text tests mostly compare one measured width with another, so they seldom
 * depend on exact font metrics.
 */
#include <gtest/gtest.h>

#include "platform/classes/report.h"

using namespace platform::report;

namespace {

// The body of these tests: 1000 mils high at (300, 2000).
PageFormat small_body() {
  // The body runs from y 2000 to 3000, and the header and footer lie outside it, so they take
  // nothing from the 1000 mils the bands share.
  PageFormat f;
  f.body = Box{300, 2000, 8000, 1000};
  f.header_x = 300, f.header_y = 500;
  f.footer_x = 300, f.footer_y = 9000;
  return f;
}

// The label sits at the band's own origin, so the y of the text on a page is the top at which the
// band was placed.
Band band(int height, const std::string& label) {
  Band b;
  b.height = height;
  b.text(0, 0, 1000, 180, label);
  return b;
}

// The texts of a page, with where they were put.
std::vector<std::pair<std::string, int>> texts(const Page& page) {
  // Items that are not texts are skipped and the page's item order is kept, so a comparison checks
  // the order of printing as well as the places.
  std::vector<std::pair<std::string, int>> out;
  for (const auto& item : page.items)
    if (auto* t = std::get_if<Text>(&item)) out.emplace_back(t->text, t->box.y);
  return out;
}

using Placed = std::vector<std::pair<std::string, int>>;

// Keeps what a Layout hands over page by page. The count starts at -1 so that a finish() that was
// never called differs from one that reported 0 pages.
class Collect : public PageSink {
 public:
  void page(Page&& page, int number) override {
    numbers.push_back(number);
    pages.push_back(std::move(page));
  }
  void finish(int count) override { finished = count; }
  std::vector<Page> pages;
  std::vector<int> numbers;
  int finished = -1;
};

}  // namespace

TEST(ReportLayout, BandsStackAndBreakWhenTheyDoNotFit) {
  struct Case {
    const char* name;
    std::vector<int> heights;
    std::vector<Placed> pages;  // texts and their tops on each page
  };
  // The body's height is inclusive: 600 + 400 = 1000 stays, while 600 + 401 = 1001 sends the
  // second band to the top of a new page. In the full page case b1 is missing from the expected
  // texts: its top would be 2000 + 1000 = 3000, the body's bottom, where items are cut. The 1500
  // band gets a page to itself, since it does not fit below the 200 one and leaves no room for the
  // next.
  const Case cases[] = {
      {"one band", {300}, {{{"b0", 2000}}}},
      {"stacked", {300, 200}, {{{"b0", 2000}, {"b1", 2300}}}},
      {"exact fit stays", {600, 400}, {{{"b0", 2000}, {"b1", 2600}}}},
      {"one mil over breaks", {600, 401}, {{{"b0", 2000}}, {{"b1", 2000}}}},
      {"zero height", {500, 0, 100}, {{{"b0", 2000}, {"b1", 2500}, {"b2", 2500}}}},
      {"zero height on a full page adds no page", {1000, 0}, {{{"b0", 2000}}}},
      {"taller than the body alone",
       {200, 1500, 100},
       {{{"b0", 2000}}, {{"b1", 2000}}, {{"b2", 2000}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout(small_body());
    for (std::size_t i = 0; i < c.heights.size(); ++i)
      layout.print(band(c.heights[i], "b" + std::to_string(i)));
    auto pages = layout.finish();
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
      EXPECT_EQ(texts(pages[p]), c.pages[p]) << "page " << p + 1;
      EXPECT_EQ(pages[p].width, kLetterWidth);
      EXPECT_EQ(pages[p].height, kLetterHeight);
    }
  }
}

TEST(ReportLayout, ItemsAreMovedByTheBandsPlace) {
  Layout layout(small_body());
  Band b;
  b.height = 500;
  b.line(10, 20, 110, 20, 15).rect(5, 6, 70, 80).image(1, 2, 30, 40, "logo.png");
  // This band's 100 mils put the next one at (300, 2100), so the line's start (10, 20) becomes
  // (310, 2120). Its label is items[0], which is why the line is looked for at index 1. Widths and
  // heights must come through unmoved.
  layout.print(band(100, "first"));
  layout.print(b);
  auto pages = layout.finish();
  ASSERT_EQ(pages.size(), 1u);
  const auto& items = pages[0].items;
  ASSERT_EQ(items.size(), 4u);
  auto line = std::get<Line>(items[1]);
  EXPECT_EQ(line.x1, 310);
  EXPECT_EQ(line.y1, 2120);
  EXPECT_EQ(line.x2, 410);
  EXPECT_EQ(line.y2, 2120);
  EXPECT_EQ(line.width, 15);
  auto rect = std::get<Rect>(items[2]);
  EXPECT_EQ(rect.box.x, 305);
  EXPECT_EQ(rect.box.y, 2106);
  EXPECT_EQ(rect.box.w, 70);
  EXPECT_EQ(rect.box.h, 80);
  auto image = std::get<Image>(items[3]);
  EXPECT_EQ(image.box.x, 301);
  EXPECT_EQ(image.box.y, 2102);
  EXPECT_EQ(image.file, "logo.png");
}

TEST(ReportLayout, ATallBandIsCutAtTheBodysBottom) {
  Layout layout(small_body());
  Band tall;
  // The cut goes by an item's top and not by its bottom: offset 999 lands at 2999 and stays,
  // though its box reaches 3099, while offset 1000 lands at 3000 and is dropped.
  tall.height = 1500;
  tall.text(0, 0, 100, 100, "inside")
      .text(0, 999, 100, 100, "last row")
      .text(0, 1000, 100, 100, "below");
  layout.print(tall);
  auto pages = layout.finish();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(texts(pages[0]), (Placed{{"inside", 2000}, {"last row", 2999}}));
}

// A page takes its header when it opens and its footer when it closes. The second band opens page
// 2, because 800 + 800 exceeds 1000, so the changes made between the two prints reach the footer
// of page 1 but not its header.
TEST(ReportLayout, HeaderAndFooterOnEveryPageWithTheirValuesOfThatMoment) {
  Layout layout(small_body());
  Band header;
  header.text(0, 0, 1000, 180, "header A");
  Band footer;
  footer.text(0, 10, 1000, 180, "footer A");
  layout.set_header(header);
  layout.set_footer(footer);
  layout.print(band(800, "one"));
  // Changed while page 1 is open: page 1 keeps header A, and closes with footer B.
  header.items.clear();
  // text() adds to the band's items, so without the clear() before it header A would be printed
  // again beside header B.
  header.text(0, 0, 1000, 180, "header B");
  footer.items.clear();
  footer.text(0, 10, 1000, 180, "footer B");
  layout.set_header(header);
  layout.set_footer(footer);
  layout.print(band(800, "two"));
  auto pages = layout.finish();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(texts(pages[0]), (Placed{{"header A", 500}, {"one", 2000}, {"footer B", 9010}}));
  EXPECT_EQ(texts(pages[1]), (Placed{{"header B", 500}, {"two", 2000}, {"footer B", 9010}}));
}

TEST(ReportLayout, GroupBreaksNeverMakeAnEmptyPage) {
  struct Case {
    const char* name;
    std::string script;  // digit: a band of that many hundred mils; 'n': new_page()
    std::vector<int> bands_per_page;
  };
  // A break only closes a page that holds something, so "1nn1" gives two pages and not three. In
  // "55n5" the two bands fill the body exactly, 500 + 500, and the break must not add an empty
  // page after it.
  const Case cases[] = {
      {"nothing printed", "", {}},
      {"break alone", "n", {}},
      {"break before the first band", "n1", {1}},
      {"break between bands", "1n1", {1, 1}},
      {"two breaks in a row", "1nn1", {1, 1}},
      {"break at the end", "11n", {2}},
      {"break after a full page", "55n5", {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Collect sink;
    Layout layout(small_body(), &sink);
    int n = 0;
    for (char step : c.script) {
      if (step == 'n')
        layout.new_page();
      else
        layout.print(band((step - '0') * 100, "b" + std::to_string(n++)));
    }
    EXPECT_TRUE(layout.finish().empty()) << "a sink takes the pages";
    std::vector<int> counts;
    // With no header or footer set, each text on a page is one band, so the number of texts is the
    // number of bands.
    for (const auto& p : sink.pages) counts.push_back(static_cast<int>(texts(p).size()));
    EXPECT_EQ(counts, c.bands_per_page);
    // With nothing printed, the sink must still be told that the count is 0.
    EXPECT_EQ(sink.finished, static_cast<int>(c.bands_per_page.size()));
    for (std::size_t i = 0; i < sink.numbers.size(); ++i)
      EXPECT_EQ(sink.numbers[i], static_cast<int>(i) + 1);
  }
}

TEST(ReportLayout, RemainingAndPageCountFollowThePrinting) {
  Layout layout(small_body());
  // The whole body is reported as free before a page exists; the first page is counted only once a
  // band is printed.
  EXPECT_EQ(layout.remaining(), 1000);
  EXPECT_EQ(layout.page_count(), 0);
  layout.print(band(300, "a"));
  EXPECT_EQ(layout.remaining(), 700);
  EXPECT_EQ(layout.page_count(), 1);
  layout.new_page();
  EXPECT_EQ(layout.remaining(), 1000);
  layout.print(band(900, "b"));
  EXPECT_EQ(layout.remaining(), 100);
  EXPECT_EQ(layout.page_count(), 2);
  EXPECT_EQ(layout.finish().size(), 2u);
}

TEST(ReportLayout, LandscapeTurnsThePaper) {
  PageFormat f = small_body();
  f.landscape = true;
  Layout layout(f);
  layout.print(band(100, "a"));
  auto pages = layout.finish();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].width, kLetterHeight);
  EXPECT_EQ(pages[0].height, kLetterWidth);
}

// The bad byte's literal is written in two pieces because a hex escape takes in every hex digit
// that follows, and "b" is one.
TEST(ReportText, WidthsFollowTheFont) {
  Font regular, bold, big;
  bold.bold = true;
  big.size = 20;
  const std::string text = "Evaluación de desempeño";
  int w = text_width(text, regular);
  EXPECT_GT(w, 1000);
  EXPECT_LT(w, 2000);  // some 23 characters of Arial 10 take about 1.5 inch
  EXPECT_GT(text_width(text, bold), w);
  // Size 20 is twice the default size; the margin of 2 mils leaves room for rounding.
  EXPECT_NEAR(text_width(text, big), 2 * w, 2);
  EXPECT_EQ(text_width("", regular), 0);
  // The accented letters are measured as letters, not as their two bytes each.
  EXPECT_EQ(text_width("ñ", regular), text_width("n", regular));
  // A bad byte is measured as "?" rather than losing the whole text.
  EXPECT_EQ(text_width("a\xff"
                       "b",
                       regular),
            text_width("a?b", regular));
}

TEST(ReportText, BreakLines) {
  Font font;
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    std::string widest = "abcd abcd";  // the lines are as wide as this text
  };
  // Blanks at a break are dropped, but those that start the text are kept. A line break at the
  // very end adds no empty line, whereas one between two others does.
  const Case cases[] = {
      {"empty", "", {}},
      {"fits", "abcd", {"abcd"}},
      {"at blanks", "abcd abcd abcd abcd abcd", {"abcd abcd", "abcd abcd", "abcd"}},
      {"many blanks between words", "abcd abcd     abcd", {"abcd abcd", "abcd"}},
      {"line breaks", "uno\ndos", {"uno", "dos"}},
      {"windows line breaks", "uno\r\ndos\r\n", {"uno", "dos"}},
      {"empty line kept", "uno\n\ndos", {"uno", "", "dos"}},
      {"leading indent kept", "  uno", {"  uno"}},
      {"tab as a blank", "uno\tdos", {"uno dos"}},
      {"accents", "ñañá ñañá ñañá", {"ñañá ñañá", "ñañá"}, "ñañá ñañá"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit is the measured width of a sample text, so a line exactly as wide as the limit
    // must still fit.
    EXPECT_EQ(break_lines(c.text, text_width(c.widest, font), font), c.lines);
  }
}

TEST(ReportText, AWordWiderThanALineIsCutBetweenCharacters) {
  Font font;
  const std::string word = "Ññññññññññññññññññññññññññññññ";  // 30 letters, 60 bytes
  // Room for six letters, so the thirty need about five lines; asking for at least four leaves
  // some slack.
  const int width = text_width("Ññññññ", font);
  auto lines = break_lines(word, width, font);
  ASSERT_GE(lines.size(), 4u);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(text_width(l, font), width) << l;
    EXPECT_FALSE(l.empty());
    joined += l;
  }
  EXPECT_EQ(joined, word) << "no character lost or split";
  // A width narrower than one letter still gives every letter once, one a line.
  auto narrow = break_lines("ñá", 1, font);
  EXPECT_EQ(narrow, (std::vector<std::string>{"ñ", "á"}));
}

TEST(ReportText, LongMemoLinesStayWithinTheBlock) {
  Font font;
  std::string memo;
  for (int i = 0; i < 60; ++i) memo += "El evaluado cumplió los objetivos del año. ";
  auto lines = break_lines(memo, 5417, font);
  EXPECT_GT(lines.size(), 10u);
  std::size_t letters = 0;
  for (const auto& l : lines) {
    EXPECT_LE(text_width(l, font), 5417);
    // Only bytes other than blanks are counted, since breaking a line may drop the blanks there.
    // An accented letter counts as two on both sides, so the totals still compare.
    for (char c : l) letters += c != ' ';
  }
  std::size_t expected = 0;
  for (char c : memo) expected += c != ' ';
  EXPECT_EQ(letters, expected);
}
