// The metafiles are read back with libwmf's wmf2svg (Debian's libwmf-bin). It finds its fonts
// through a Ghostscript font map; the one written here points it at Liberation, the fonts the
// PDF uses, so that it measures texts as the report does.
#include <gtest/gtest.h>

#include <regex>

#include "platform/classes/report.h"
#include "platform/classes/report_render.h"
#include "tests/platform/classes/report_fixture.h"

using namespace platform::report;

namespace {

// Latin-1 to UTF-8: wmf2svg copies a text's bytes as the metafile holds them.
std::string latin1_to_utf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct SvgText {
  double x, y;  // in mils
  std::string style, text;
};
struct SvgBox {
  double x, y, w, h;  // in mils; for a line: x1, y1, x2, y2
  std::string style;
};

class ReportWmf : public qxtest::ReportFiles {
 protected:
  void SetUp() override {
    ReportFiles::SetUp();
    const std::string lib = "/usr/share/fonts/truetype/liberation2/";
    std::ofstream map(path("Fontmap"));
    for (auto [name, file] : {std::pair{"Helvetica", "LiberationSans-Regular"},
                              {"Helvetica-Bold", "LiberationSans-Bold"},
                              {"Helvetica-Oblique", "LiberationSans-Italic"},
                              {"Helvetica-BoldOblique", "LiberationSans-BoldItalic"},
                              {"Times-Roman", "LiberationSerif-Regular"},
                              {"Courier", "LiberationMono-Regular"}})
      map << '/' << name << " (" << lib << file << ".ttf) ;\n";
  }

  // Reads `wmf` back; the SVG's units are turned into the page's mils.
  void read_back(const std::string& wmf, bool landscape = false) {
    std::string out = path("page.svg");
    qxtest::run_tool({"wmf2svg", "--wmf-gs-fontmap=" + path("Fontmap"), "-o", out, wmf});
    svg = latin1_to_utf8(qxtest::read_all(out));
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(svg, m, std::regex("<svg width=\"([0-9.]+)\" height=\"([0-9.]+)\"")))
        << svg;
    // The SVG's size is rounded to whole units, so each direction has its own scale.
    sx = (landscape ? kLetterHeight : kLetterWidth) / std::stod(m[1]);
    sy = (landscape ? kLetterWidth : kLetterHeight) / std::stod(m[2]);
    texts.clear(), lines.clear(), rects.clear(), images.clear();
    const std::string num = "(-?[0-9.]+)";
    std::regex text_re(
        "<text [^>]*style=\"([^\"]*)\" transform=\"matrix\\([^ ]+ [^ ]+ [^ ]+ [^ ]+ " + num + " " +
        num + "\\)\"\\s*>([^<]*)</text>");
    for (std::sregex_iterator i(svg.begin(), svg.end(), text_re), end; i != end; ++i)
      texts.push_back({std::stod((*i)[2]) * sx, std::stod((*i)[3]) * sy, (*i)[1], (*i)[4]});
    std::regex line_re("<line x1=\"" + num + "\" y1=\"" + num + "\" x2=\"" + num + "\" y2=\"" +
                       num + "\"");
    for (std::sregex_iterator i(svg.begin(), svg.end(), line_re), end; i != end; ++i)
      lines.push_back({std::stod((*i)[1]) * sx, std::stod((*i)[2]) * sy, std::stod((*i)[3]) * sx,
                       std::stod((*i)[4]) * sy, ""});
    // Boxes, leaving out the white paper under the page.
    std::regex rect_re("<rect x=\"" + num + "\" y=\"" + num + "\" width=\"" + num + "\" height=\"" +
                       num + "\"\\s*style=\"([^\"]*)\"");
    for (std::sregex_iterator i(svg.begin(), svg.end(), rect_re), end; i != end; ++i)
      if ((*i)[5].str().find("fill:white; stroke:none") == std::string::npos)
        rects.push_back({std::stod((*i)[1]) * sx, std::stod((*i)[2]) * sy, std::stod((*i)[3]) * sx,
                         std::stod((*i)[4]) * sy, (*i)[5]});
    std::regex image_re("<image x=\"" + num + "\" y=\"" + num + "\" width=\"" + num +
                        "\" height=\"" + num + "\"");
    for (std::sregex_iterator i(svg.begin(), svg.end(), image_re), end; i != end; ++i)
      images.push_back({std::stod((*i)[1]) * sx, std::stod((*i)[2]) * sy, std::stod((*i)[3]) * sx,
                        std::stod((*i)[4]) * sy, ""});
  }

  const SvgText* text(const std::string& s) const {
    for (const auto& t : texts)
      if (t.text == s) return &t;
    return nullptr;
  }

  std::string svg;
  double sx = 1, sy = 1;
  std::vector<SvgText> texts;
  std::vector<SvgBox> lines, rects, images;
};

// A PNG of `w` x `h` red pixels, written with cairo so that the test needs no other tool.
void write_png(const std::string& file, int w, int h);

}  // namespace

TEST_F(ReportWmf, TextsWithAccentsAtTheirPlaces) {
  Page page;
  Font bold;
  bold.bold = true;
  Font blue;
  blue.colour = 0xFF0000;  // the reader names the colours it sees
  blue.italic = true;
  page.items.push_back(
      Text{Box{1000, 1000, 3000, 180}, "Señor José Muñoz Peña", {}, Align::left, Fill::none});
  page.items.push_back(Text{Box{1000, 1500, 3000, 180}, "Derecha", bold, Align::right, Fill::none});
  page.items.push_back(Text{Box{1000, 2000, 3000, 180}, "Centro", {}, Align::center, Fill::none});
  page.items.push_back(Text{Box{1000, 2500, 3000, 180}, "ÁÉÍÓÚ Üü ¿Qué? ¡Sí! € – “ok”", blue,
                            Align::left, Fill::none});
  page.items.push_back(Text{Box{1000, 3000, 3000, 180}, "Otro: 漢字", {}, Align::left, Fill::none});
  render_wmf(page, path("p.wmf"));
  read_back(path("p.wmf"));
  ASSERT_EQ(texts.size(), 5u) << svg;

  const SvgText* left = text("Señor José Muñoz Peña");
  ASSERT_TRUE(left) << svg;
  EXPECT_NEAR(left->x, 1000, 10);
  EXPECT_GT(left->y, 1000);  // the reader gives the baseline
  EXPECT_LT(left->y, 1180);
  EXPECT_NE(left->style.find("font-weight:normal"), std::string::npos);

  const SvgText* right = text("Derecha");
  ASSERT_TRUE(right) << svg;
  EXPECT_NEAR(right->x, 4000 - text_width("Derecha", bold), 15);
  EXPECT_NE(right->style.find("font-weight:bold"), std::string::npos);

  const SvgText* centre = text("Centro");
  ASSERT_TRUE(centre) << svg;
  EXPECT_NEAR(centre->x, 2500 - text_width("Centro", Font{}) / 2.0, 15);

  // The Western code page holds the euro, the dash and the quotes too: the metafile has
  // these bytes of code page 1252, which the SVG shows as they are.
  const SvgText* accents = text(
      latin1_to_utf8("\xC1\xC9\xCD\xD3\xDA \xDC\xFC \xBFQu\xE9? \xA1S\xED! \x80 \x96 \x93ok\x94"));
  ASSERT_TRUE(accents) << svg;
  EXPECT_NE(accents->style.find("font-style:oblique"), std::string::npos) << accents->style;
  EXPECT_NE(accents->style.find("fill:red"), std::string::npos) << accents->style;
  // What the code page cannot hold becomes "?", never a broken text.
  EXPECT_TRUE(text("Otro: ??")) << svg;
}

TEST_F(ReportWmf, RulesAndBoxesAtTheirPlaces) {
  Page page;
  page.items.push_back(Line{302, 1635, 8490, 1635, 10, 0});
  page.items.push_back(Line{500, 2000, 500, 4000, 20, 0});
  page.items.push_back(Rect{Box{1000, 5000, 2000, 800}, 10, 0, false, 0});
  page.items.push_back(Rect{Box{4000, 5000, 1000, 1000}, 10, 0, true, 0xFF0000});
  render_wmf(page, path("p.wmf"));
  read_back(path("p.wmf"));
  ASSERT_EQ(lines.size(), 2u) << svg;
  const SvgBox want[] = {{302, 1635, 8490, 1635, ""}, {500, 2000, 500, 4000, ""}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(lines[i].x, want[i].x, 5);
    EXPECT_NEAR(lines[i].y, want[i].y, 5);
    EXPECT_NEAR(lines[i].w, want[i].w, 5);
    EXPECT_NEAR(lines[i].h, want[i].h, 5);
  }
  ASSERT_EQ(rects.size(), 2u) << svg;
  const SvgBox boxes[] = {{1000, 5000, 2000, 800, "fill:none"},
                          {4000, 5000, 1000, 1000, "fill:red"}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(rects[i].x, boxes[i].x, 5);
    EXPECT_NEAR(rects[i].y, boxes[i].y, 5);
    EXPECT_NEAR(rects[i].w, boxes[i].w, 5);
    EXPECT_NEAR(rects[i].h, boxes[i].h, 5);
    EXPECT_NE(rects[i].style.find(boxes[i].style), std::string::npos) << rects[i].style;
    EXPECT_NE(rects[i].style.find("stroke:black"), std::string::npos) << rects[i].style;
  }
}

TEST_F(ReportWmf, TheLogoAsABitmapOrAFrameWhenItIsMissing) {
  write_png(path("logo.png"), 40, 20);
  Page page;
  page.items.push_back(Image{Box{302, 365, 1200, 1200}, path("logo.png")});
  page.items.push_back(Image{Box{3000, 365, 1200, 600}, path("missing.png")});
  render_wmf(page, path("p.wmf"));
  read_back(path("p.wmf"));
  ASSERT_EQ(images.size(), 1u) << svg;
  // 40 x 20 kept in proportion: 1200 x 600, centred in the 1200-high box.
  EXPECT_NEAR(images[0].x, 302, 5);
  EXPECT_NEAR(images[0].y, 665, 5);
  EXPECT_NEAR(images[0].w, 1200, 5);
  EXPECT_NEAR(images[0].h, 600, 5);
  ASSERT_EQ(rects.size(), 1u) << svg;
  EXPECT_NEAR(rects[0].x, 3000, 5);
  EXPECT_NEAR(rects[0].w, 1200, 5);
  EXPECT_NE(rects[0].style.find("fill:none"), std::string::npos) << rects[0].style;
}

TEST_F(ReportWmf, ThePlaceableHeaderAndALandscapePage) {
  Page page;
  page.width = kLetterHeight;
  page.height = kLetterWidth;
  Font font;
  for (int i = 0; i < 40; ++i) {  // fonts come and go: the object table stays small
    font.size = 8 + i % 5;
    font.bold = i % 2;
    page.items.push_back(Text{Box{500, 300 + i * 200, 3000, 180}, "Línea " + std::to_string(i),
                              font, Align::left, Fill::none});
  }
  page.items.push_back(Line{0, 8000, 11000, 8000, 10, 0});
  render_wmf(page, path("p.wmf"));
  std::string bytes = qxtest::read_all(path("p.wmf"));
  auto word = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  ASSERT_GT(bytes.size(), 40u);
  EXPECT_EQ(word(0) | (word(2) << 16), 0x9AC6CDD7u);
  EXPECT_EQ(word(10), 11000u);  // right
  EXPECT_EQ(word(12), 8500u);   // bottom
  EXPECT_EQ(word(14), 1000u);   // units to the inch
  unsigned sum = 0;
  for (std::size_t at = 0; at < 20; at += 2) sum ^= word(at);
  EXPECT_EQ(word(20), sum);
  EXPECT_EQ(word(22), 1u);       // a metafile in memory
  EXPECT_EQ(word(24), 9u);       // its header's words
  EXPECT_EQ(word(26), 0x0300u);  // version
  EXPECT_EQ(word(28) | (word(30) << 16), (bytes.size() - 22) / 2);
  // Objects alive at once: a pen, a brush, a font, and the one that replaces one of them.
  EXPECT_LE(word(32), 4u);
  read_back(path("p.wmf"), true);
  EXPECT_EQ(texts.size(), 40u);
  ASSERT_TRUE(text("Línea 39"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].w, 11000, 10);  // the SVG rounds its size to whole units
}

TEST_F(ReportWmf, CopiesOfTheReportsPagesAndTheirList) {
  std::vector<std::string> files;
  for (int n = 1; n <= 4; ++n) {
    files.push_back(path("p" + std::to_string(n) + ".qpg"));
    if (n == 3) {
      std::ofstream(files.back(), std::ios::binary);  // an empty page file is left out
      continue;
    }
    Page page;
    page.items.push_back(Text{
        Box{1000, 1000, 3000, 180}, "Página " + std::to_string(n), {}, Align::left, Fill::none});
    write_page_file(page, files.back());
  }
  files.push_back(path("missing.qpg"));
  const std::string header = "#REPORT,AT(302,1635,8188,8490),PAPER(PAPER:LETTER)#DETAIL,AT(,,,292)";
  const std::string base = path("INF");
  std::ofstream(base + ".wkt") << "una lista anterior\n";
  auto written = copy_pages_to_metafiles(files, base, header);
  ASSERT_EQ(written,
            (std::vector<std::string>{base + "001.wmf", base + "002.wmf", base + "003.wmf"}));
  EXPECT_EQ(qxtest::read_all(base + ".wkt"),
            header + "\n" + base + "001.wmf\n" + base + "002.wmf\n" + base + "003.wmf\n");
  read_back(base + "003.wmf");
  EXPECT_TRUE(text("Página 4")) << "the fourth page file is the third copy; " << svg;

  // Nothing to copy: no list, and not the list of an earlier report either.
  std::ofstream(path("empty.qpg"), std::ios::binary);
  EXPECT_TRUE(copy_pages_to_metafiles({path("empty.qpg")}, base, header).empty());
  EXPECT_FALSE(std::filesystem::exists(base + ".wkt"));
}

namespace {

// PNG by hand: one IDAT of uncompressed deflate blocks, so that the test needs no library.
std::uint32_t crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

void write_png(const std::string& file, int w, int h) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < w; ++x) raw += std::string("\xFF\x00\x00", 3);
  }
  std::string z = "\x78\x01";
  for (std::size_t at = 0; at < raw.size(); at += 65535) {
    std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    z += static_cast<char>(at + n == raw.size() ? 1 : 0);
    z += static_cast<char>(n & 0xFF), z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF), z += static_cast<char>((~n >> 8) & 0xFF);
    z += raw.substr(at, n);
  }
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  z += be32((b << 16) | a);
  auto chunk = [](const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
  };
  std::string ihdr = be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5);
  std::ofstream(file, std::ios::binary)
      << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", ihdr) << chunk("IDAT", z)
      << chunk("IEND", "");
}

}  // namespace
