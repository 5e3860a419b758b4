// The document opener of a web session: a file a procedure opens is served to that session
// alone, by an id it was handed, as plain UTF-8 text for the calculation log; and the file
// dialog's folder is listed within the folder the procedure named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    add_user("ANA", "clave-de-ana");
    add_user("LUIS", "clave-de-luis");
    start_server();
  }
  void TearDown() override {
    WebServerTest::TearDown();
    suite::ProcedureRegistry::instance().remove("QXEV:ABRIR");
    suite::ProcedureRegistry::instance().remove("QXEV:ELEGIR");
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

}  // namespace
}  // namespace qxtest::web
