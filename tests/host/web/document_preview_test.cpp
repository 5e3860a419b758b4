// The first part of a text too long for a tab: where it is cut, how sizes read, and a page that
// shows the text as text whatever it holds.
#include "host/web/document_preview.h"

#include <gtest/gtest.h>

namespace {

using host::web::first_part_length;

// Covers the three helpers behind a shortened text: where first_part_length cuts, how size_text
// words a byte count, and how partial_page puts both into an escaped page. The cut falls after the
// last line end, so "uno\ndos\ntres" keeps 8 bytes; without one, only an unfinished UTF-8
// character at the end is dropped.
TEST(DocumentPreviewTest, TheFirstPartEndsAtALineEndOrBetweenCharacters) {
  struct Case {
    const char* what;
    std::string head;  // the first bytes of a longer text
    size_t kept;
  };
  const Case cases[] = {
      {"whole lines", "uno\ndos\ntres", 8},
      {"the head ends a line", "uno\ndos\n", 8},
      {"Windows line ends", "uno\r\ndos\r\ntr", 10},
      {"a line longer than the part, ASCII", "abcdef", 6},
      {"a two-byte character whole at the end", "a\xC3\xB1", 3},
      {"a two-byte character cut", "ab\xC3", 2},
      {"a three-byte character cut after two", "ab\xE2\x82", 2},
      {"a four-byte character cut after three", "ab\xF0\x9F\x98", 2},
      {"a four-byte character whole", "ab\xF0\x9F\x98\x80", 6},
      {"bytes that are not UTF-8 are cut where they are", "a\x80\x80\x80\x80", 5},
      {"nothing", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(first_part_length(c.head), c.kept) << c.what;
}

TEST(DocumentPreviewTest, SizesReadAsPeopleWriteThem) {
  // Units step by 1024 and carry one decimal after a comma: 12800 / 1024 gives 12,5 KB. Below 1024
  // the count stays in bytes, with a singular for 1.
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {1023, "1023 bytes"},
      {1024, "1,0 KB"},
      {12800, "12,5 KB"},
      {8ull << 20, "8,0 MB"},
      {405798912, "387,0 MB"},
      {(3ull << 30) / 2, "1,5 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(host::web::size_text(bytes), text) << bytes;
}

TEST(DocumentPreviewTest, ThePageShowsTheTextEscapedAndSaysItGoesOn) {
  const std::string first = "<script>alert(\"x\")</script> & más\n";
  const std::string page = host::web::partial_page(first, "registro <1>.txt", 3u << 20,
                                                   "/api/document/abc/download");
  EXPECT_EQ(page.find("<script"), std::string::npos) << page;
  // An HTML parser drops a line end directly after the pre tag, so the page adds one of its own
  // and a text that starts with an empty line keeps it.
  EXPECT_NE(page.find("<pre id=\"text\">\n&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; "
                      "más\n</pre>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<title>registro &lt;1&gt;.txt</title>"), std::string::npos);
  EXPECT_NE(page.find("Se muestra la primera parte de registro &lt;1&gt;.txt: 35 bytes de 3,0 MB."),
            std::string::npos)
      << page;
  // 3145728 - 35 leaves 3145693 bytes, which rounds to 3,0 MB, so the remainder reads the same as
  // the total.
  EXPECT_NE(page.find("El archivo continúa: quedan 3,0 MB sin mostrar de 3,0 MB en total."),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("href=\"/api/document/abc/download\" download=\"registro &lt;1&gt;.txt\">"
                      "Descargar el archivo entero (3,0 MB)</a>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"/assets/document.css\">"), std::string::npos);
}

}  // namespace
