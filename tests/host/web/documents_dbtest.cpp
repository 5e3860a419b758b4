// The document opener of a web session: a file a procedure opens is served to that session
// alone, by an id it was handed, as plain UTF-8 text for the calculation log; and the file
// dialog's folder is listed within the folder the procedure named.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/web/document_preview.h"
#include "platform/session/session.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "suite/modules/registry.h"
#include "tests/host/web/web_fixture.h"

namespace qxtest::web {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path g_folder;

// The most of a text the tests' server shows in a tab.
constexpr size_t kShown = 4096;

void write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Opens three files as a procedure opens the calculation log, then waits on a message box.
void open_files() {
  auto handler = platform::Session::current()->document_handler();
  handler((g_folder / "qxev-calificacion-ANA.txt").string());
  handler((g_folder / "informe.html").string());
  handler((g_folder / "no-existe.pdf").string());
  platform::ui::message({.text = "Listo"});
}

// Opens the long texts of the test below.
void open_long_files() {
  auto handler = platform::Session::current()->document_handler();
  for (const char* name : {"justo.txt", "pasado.log", "una-linea.txt", "grande.txt", "foto.png"})
    handler((g_folder / name).string());
  platform::ui::message({.text = "Listo"});
}

void ask_file() {
  platform::ui::choose_file({.title = "Abrir", .folder = g_folder.string(), .pattern = "*.txt"});
}

class WebDocumentTest : public WebServerTest {
 protected:
  void SetUp() override {
    g_folder = fs::temp_directory_path() /
               ("qxev-docs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(g_folder / "sub");
    write(g_folder / "qxev-calificacion-ANA.txt", "Cálculo de la evaluación 7\nÑandú: 98.50\n");
    write(g_folder / "informe.html", "<script>alert(1)</script>");
    write(g_folder / "sub" / "otro.txt", "x");
    write(g_folder / "foto.png", "x");
    auto& r = suite::ProcedureRegistry::instance();
    r.add({"QXEV:ABRIR", suite::EntryKind::Procedure, reinterpret_cast<void*>(&open_files)});
    r.add({"QXEV:ELEGIR", suite::EntryKind::Procedure, reinterpret_cast<void*>(&ask_file)});
    r.add({"QXEV:LARGOS", suite::EntryKind::Procedure, reinterpret_cast<void*>(&open_long_files)});
    add_user("ANA", "clave-de-ana");
    add_user("LUIS", "clave-de-luis");
    config.limits.max_shown_text = kShown;
    start_server();
  }
  void TearDown() override {
    WebServerTest::TearDown();
    suite::ProcedureRegistry::instance().remove("QXEV:ABRIR");
    suite::ProcedureRegistry::instance().remove("QXEV:ELEGIR");
    suite::ProcedureRegistry::instance().remove("QXEV:LARGOS");
    fs::remove_all(g_folder);
  }
};

TEST_F(WebDocumentTest, AnOpenedFileIsOfferedOnceAndServedOnlyToItsSession) {
  Login ana = login("ANA", "clave-de-ana");
  Login luis = login("LUIS", "clave-de-luis");
  json a = client.post("/api/start", R"({"procedure":"Abrir"})", ana.with_csrf()).json();
  ASSERT_EQ(a["documents"].size(), 3u) << a.dump();
  json log = a["documents"][0];
  EXPECT_EQ(log["name"], "qxev-calificacion-ANA.txt");
  EXPECT_EQ(log["type"], "text/plain; charset=utf-8");
  EXPECT_EQ(log["shown"], true);
  EXPECT_EQ(log["url"], "/api/document/" + log["id"].get<std::string>());
  EXPECT_EQ(log["id"].get<std::string>().size(), 43u) << "32 random bytes";
  EXPECT_EQ(client.get("/api/windows", ana.cookie()).json()["documents"].size(), 0u)
      << "each offer comes once";

  HttpResponse r = client.get(log["url"], ana.cookie());
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("content-type"), "text/plain; charset=utf-8");
  EXPECT_EQ(r.body, "Cálculo de la evaluación 7\nÑandú: 98.50\n");
  EXPECT_EQ(r.header("content-disposition"), "inline; filename*=UTF-8''qxev-calificacion-ANA.txt");
  EXPECT_EQ(r.header("cache-control"), "no-store");
  EXPECT_EQ(r.header("x-content-type-options"), "nosniff");

  // An HTML file is never shown under the server's origin: it comes as a download.
  HttpResponse html = client.get(a["documents"][1]["url"], ana.cookie());
  EXPECT_EQ(html.header("content-type"), "application/octet-stream");
  EXPECT_EQ(html.header("content-disposition").rfind("attachment;", 0), 0u);
  EXPECT_EQ(client.get(a["documents"][2]["url"], ana.cookie()).status, 410) << "file is gone";

  // Another session, no session, and ids or paths never handed out get nothing.
  const std::string url = log["url"];
  EXPECT_EQ(client.get(url, luis.cookie()).status, 404);
  EXPECT_EQ(client.get(url).status, 401);
  for (std::string bad : {url.substr(0, url.size() - 1) + (url.back() == 'A' ? "B" : "A"),
                          std::string("/api/document/..%2F..%2Fetc%2Fpasswd"),
                          "/api/document/" + g_folder.string() + "/qxev-calificacion-ANA.txt",
                          std::string("/api/document/")})
    EXPECT_EQ(client.get(bad, ana.cookie()).status, 404) << bad;
  EXPECT_EQ(client.post(url, "{}", ana.with_csrf()).status, 405);
}

TEST_F(WebDocumentTest, TheFileDialogListsOnlyInsideTheFolderOfTheRequest) {
  Login ana = login("ANA", "clave-de-ana");
  json a = client.post("/api/start", R"({"procedure":"Elegir"})", ana.with_csrf()).json();
  json box = a["view"]["stacks"][0]["modal"];
  ASSERT_EQ(box["kind"], "file");
  EXPECT_EQ(box["pattern"], "*.txt");
  auto list = [&](const json& body) {
    return client.post("/api/files", body.dump(), ana.with_csrf());
  };
  HttpResponse top = list({{"stack", 1}});
  ASSERT_EQ(top.status, 200) << top.body;
  EXPECT_EQ(top.json()["entries"],
            json::array({{{"name", "sub"}, {"folder", true}},
                         {{"name", "qxev-calificacion-ANA.txt"}, {"folder", false}}}));
  EXPECT_EQ(list({{"stack", 1}, {"folder", "sub"}}).json()["entries"][0]["name"], "otro.txt");
  EXPECT_EQ(list({{"stack", 1}, {"folder", ".."}}).status, 404);
  EXPECT_EQ(list({{"stack", 1}, {"folder", "/etc"}}).status, 404);
  EXPECT_EQ(list({{"stack", 2}}).status, 409);
  EXPECT_EQ(list({{"stack", "1"}}).status, 400);
  // A choice outside the folder is refused; one inside answers the dialog.
  HttpResponse out = client.post(
      "/api/event", json({{"kind", "file_chosen"}, {"stack", 1}, {"text", "/etc/passwd"}}).dump(),
      ana.with_csrf());
  EXPECT_EQ(out.status, 409);
  HttpResponse in = client.post(
      "/api/event", json({{"kind", "file_chosen"}, {"stack", 1}, {"text", "sub/otro.txt"}}).dump(),
      ana.with_csrf());
  EXPECT_EQ(in.status, 200) << in.body;
  EXPECT_EQ(in.json()["view"]["stacks"].size(), 0u);
}

// Lines of 30 bytes, numbered from 1, with what a page must not take for markup.
std::string numbered_lines(int from, int to) {
  std::string out;
  char line[40];
  for (int i = from; i <= to; ++i) {
    std::snprintf(line, sizeof line, "%05d ñandú <b>&amp;</b> xy\n", i);
    out += line;
  }
  return out;
}

std::string unescaped(std::string s) {
  const std::pair<std::string, std::string> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
      s.replace(at, from.size(), to);
  return s;
}

// The text of a page that shows a text in part, as the browser shows it.
std::string shown_text(const std::string& page) {
  const std::string open = "<pre id=\"text\">\n";
  const size_t from = page.find(open), to = page.find("</pre>");
  if (from == std::string::npos || to == std::string::npos) return "(no text in the page)";
  return unescaped(page.substr(from + open.size(), to - from - open.size()));
}

TEST_F(WebDocumentTest, ATextTooLongForATabShowsItsFirstPartAndDownloadsWhole) {
  ASSERT_EQ(numbered_lines(1, 1).size(), 30u);
  const std::string just = numbered_lines(1, 136) + std::string(kShown - 136 * 30 - 1, 'x') + "\n";
  ASSERT_EQ(just.size(), kShown);
  const std::string over = numbered_lines(1, 140);  // 4,200 bytes: line 137 crosses the limit
  // One line longer than the limit, with a two-byte character across it.
  const std::string one_line = std::string(kShown - 1, 'a') + "ñ" + std::string(100, 'b');
  std::string big;  // 2.5 MB of every byte value, no line end in the first part
  for (size_t i = 0; big.size() < 2621440; ++i) big += static_cast<char>((i * 7 + i / 256) % 256);
  const std::string png(kShown * 3, '\x89');
  write(g_folder / "justo.txt", just);
  write(g_folder / "pasado.log", over);
  write(g_folder / "una-linea.txt", one_line);
  write(g_folder / "grande.txt", big);
  write(g_folder / "foto.png", png);

  Login ana = login("ANA", "clave-de-ana");
  json a = client.post("/api/start", R"({"procedure":"Largos"})", ana.with_csrf()).json();
  ASSERT_EQ(a["documents"].size(), 5u) << a.dump();
  struct Case {
    const char* name;
    const std::string& whole;
    const char* type;  // of the tab's answer
    std::string shown;  // what the tab shows; the whole file when it is not cut
  };
  const Case cases[] = {
      {"justo.txt", just, "text/plain; charset=utf-8", just},
      {"pasado.log", over, "text/html; charset=utf-8", numbered_lines(1, 136)},
      {"una-linea.txt", one_line, "text/html; charset=utf-8", std::string(kShown - 1, 'a')},
      {"grande.txt", big, "text/html; charset=utf-8", "(cut)"},
      {"foto.png", png, "image/png", png},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const json& d = a["documents"][i];
    ASSERT_EQ(d["name"], c.name);
    EXPECT_EQ(d["size"], c.whole.size()) << c.name;
    EXPECT_EQ(d["download"], d["url"].get<std::string>() + "/download") << c.name;

    HttpResponse tab = client.get(d["url"], ana.cookie());
    EXPECT_EQ(tab.status, 200) << c.name;
    EXPECT_EQ(tab.header("content-type"), c.type) << c.name;
    if (c.type == std::string("text/html; charset=utf-8")) {
      EXPECT_EQ(tab.header("content-disposition"), "inline") << c.name;
      const std::string part = shown_text(tab.body);
      if (c.shown != "(cut)") {
        EXPECT_EQ(part, c.shown) << c.name;
      }
      EXPECT_LE(part.size(), kShown) << c.name;
      EXPECT_EQ(c.whole.compare(0, part.size(), part), 0) << c.name << ": the file's start";
      const std::string whole = host::web::size_text(c.whole.size());
      EXPECT_NE(tab.body.find("El archivo continúa: quedan "), std::string::npos) << c.name;
      EXPECT_NE(tab.body.find(" de " + whole + " en total."), std::string::npos) << c.name;
      EXPECT_NE(tab.body.find("href=\"" + d["download"].get<std::string>() + "\""),
                std::string::npos)
          << c.name;
    } else {
      EXPECT_EQ(tab.body, c.shown) << c.name << ": not cut";
    }

    HttpResponse file = client.get(d["download"], ana.cookie());
    EXPECT_EQ(file.status, 200) << c.name;
    EXPECT_EQ(file.body.size(), c.whole.size()) << c.name;
    EXPECT_TRUE(file.body == c.whole) << c.name << ": byte for byte";
    EXPECT_EQ(file.header("content-disposition"),
              std::string("attachment; filename*=UTF-8''") + c.name)
        << c.name;
    EXPECT_EQ(file.header("cache-control"), "no-store") << c.name;
  }
  // Another session gets none of it; a suffix other than the download's names no document.
  const std::string url = a["documents"][1]["url"];
  EXPECT_EQ(client.get(url + "/download", login("LUIS", "clave-de-luis").cookie()).status, 404);
  for (const std::string& bad : {url + "/download/x", url + "/downloads", url + "/", url + "/../x"})
    EXPECT_EQ(client.get(bad, ana.cookie()).status, 404) << bad;
  // A file gone since it was handed out is gone both ways.
  fs::remove(g_folder / "pasado.log");
  EXPECT_EQ(client.get(url, ana.cookie()).status, 410);
  EXPECT_EQ(client.get(url + "/download", ana.cookie()).status, 410);
}

}  // namespace
}  // namespace qxtest::web
