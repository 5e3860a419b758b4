// The database server restarted under a running web server with open sessions: the sessions
// whose windows read while it is away halt, with a message for people; a login is told it is
// away; once it is back logins work again, on HTTP connections opened before the restart as on
// new ones, and their windows read again. Connections found lost are replaced, never handed
// out again.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/web/server.h"
#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/ui/open_window.h"
#include "suite/modules/registry.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/users.h"
#include "tests/host/web/http_client.h"
#include "tests/support/testdb.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using nlohmann::json;

// "QXEV:CUENTA": a window whose button counts the users, on the connection its thread holds.
constexpr const char* kCountProcedure = "QXEV:CUENTA";
void run_count_window() {
  ui::Window w{.title = "Cuenta de Usuarios", .status_bar = std::string("")};
  w.add({.name = "?Contar", .kind = ui::ControlKind::kButton, .text = "&Contar"});
  ui::OpenWindow open(std::move(w));
  for (;;) {
    ui::Event e = open.wait();
    if (e.kind == ui::EventKind::kClose) return;
    if (e.kind != ui::EventKind::kPress) continue;
    platform::db::Query q(platform::Session::current()->database(), "SELECT COUNT(*) FROM USR");
    long n = 0;
    platform::db::each_or_halt(q, [&](const soci::row& r) {
      n = static_cast<long>(platform::db::row_number(r, 0));
      return false;
    });
    open->status_bar = std::to_string(n) + " usuarios";
  }
}

// One HTTP connection kept open from request to request, as a browser keeps it, with the
// cookies the server set.
class KeptConnection {
 public:
  explicit KeptConnection(std::string base) : base_(std::move(base)), curl_(curl_easy_init()) {
    curl_easy_setopt(curl_, CURLOPT_COOKIEFILE, "");  // cookies in memory, sent back
  }
  ~KeptConnection() { curl_easy_cleanup(curl_); }
  KeptConnection(const KeptConnection&) = delete;
  KeptConnection& operator=(const KeptConnection&) = delete;

  struct Answer {
    long status = 0;
    bool reused = false;  // sent on the connection of the request before
    std::string body;
  };

  Answer post(const std::string& path, const std::string& body, const std::string& csrf = {}) {
    return send(path, &body, csrf);
  }
  Answer get(const std::string& path) { return send(path, nullptr, {}); }

 private:
  Answer send(const std::string& path, const std::string* body, const std::string& csrf) {
    Answer a;
    const std::string url = base_ + path;
    curl_slist* headers = nullptr;
    if (body) headers = curl_slist_append(headers, "Content-Type: application/json");
    if (!csrf.empty()) headers = curl_slist_append(headers, ("X-CSRF-Token: " + csrf).c_str());
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 60L);
    if (body)
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body->c_str());
    else
      curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &a.body);
    CURLcode rc = curl_easy_perform(curl_);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) throw std::runtime_error(curl_easy_strerror(rc));
    long connects = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &a.status);
    curl_easy_getinfo(curl_, CURLINFO_NUM_CONNECTS, &connects);
    a.reused = connects == 0;
    return a;
  }

  static size_t on_body(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  }
  std::string base_;
  CURL* curl_;
};

// A cluster of this test's own, so that stopping it disturbs no other test.
class OwnCluster {
 public:
  OwnCluster() {
    std::string t = (fs::temp_directory_path() / "qxev-restart-XXXXXX").string();
    dir_ = mkdtemp(t.data());
    ::chmod(dir_.c_str(), 0755);  // the cluster's owner may be another user
    run("start");
  }
  ~OwnCluster() {
    run("stop");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string url() const {
    return "postgresql://host=" + (dir_ / "cluster" / "socket").string() +
           " port=55432 user=postgres dbname=postgres";
  }
  void run(const std::string& what) {
    const fs::path script = fs::path(__FILE__).parent_path() / ".." / ".." / "support" / "pgcluster";
    const std::string command =
        script.string() + " " + what + " " + (dir_ / "cluster").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

 private:
  fs::path dir_;
};

// One user's session over one kept HTTP connection: login, the counting window, its button.
class CountingUser {
 public:
  explicit CountingUser(const std::string& base) : http_(base) {}
  KeptConnection& http() { return http_; }

  KeptConnection::Answer log_in(const std::string& body) {
    auto a = http_.post("/api/login", body);
    if (a.status == 200) csrf_ = json::parse(a.body, nullptr, false).value("csrf", "");
    return a;
  }
  // Opens the window; its answer once the window waits, or once the procedure is done.
  json open() {
    auto a = http_.post("/api/start", R"({"procedure":"Cuenta"})", csrf_);
    json j = settle(json::parse(a.body, nullptr, false));
    stack_ = j.value("thread", 0);
    return j;
  }
  json count() {
    auto a = http_.post("/api/event",
                        json{{"kind", "press"}, {"control", "?Contar"}, {"stack", stack_}}.dump(),
                        csrf_);
    return settle(json::parse(a.body, nullptr, false));
  }
  // What the counting window shows in its status bar; "" when it is not there.
  std::string shown(const json& answer) const {
    if (!answer.is_object() || !answer.contains("view")) return "";
    for (const auto& s : answer["view"]["stacks"])
      if (s["id"] == stack_ && !s["windows"].empty() && s["windows"].back()["status_bar"].is_string())
        return s["windows"].back()["status_bar"];
    return "";
  }
  json session() { return json::parse(http_.get("/api/session").body, nullptr, false); }

 private:
  json settle(json j) {
    for (int i = 0; i < 200 && j.is_object() && j.value("state", "") == "working"; ++i)
      j = json::parse(http_.get("/api/wait").body, nullptr, false);
    return j;
  }
  KeptConnection http_;
  std::string csrf_;
  int stack_ = 0;
};

TEST(DatabaseRestart, OpenSessionsHaltThenLoginsWorkAgainOnOldAndNewHttpConnections) {
  if (qxtest::backend_name() != "postgresql")
    GTEST_SKIP() << "an embedded database has no server to restart";
  OwnCluster cluster;
  auto db = std::make_shared<platform::db::Database>(cluster.url());
  {
    platform::Session setup(db, "prueba");
    platform::SessionScope scope(setup);
    suite::migrate(*db);
    for (const char* u : {"ANA", "BEA"}) {
      ASSERT_TRUE(suite::add_user({u, u, "", false, true, ""}));
      ASSERT_TRUE(suite::set_password(u, "secreta-larga-1"));
    }
    db->close_thread_connection();
  }
  suite::ProcedureRegistry::instance().add(
      {kCountProcedure, suite::EntryKind::Procedure, reinterpret_cast<void*>(&run_count_window)});
  struct Unregister {
    ~Unregister() { suite::ProcedureRegistry::instance().remove(kCountProcedure); }
  } unregister;
  host::web::ServerConfig config;
  config.address = "127.0.0.1";
  config.port = 0;
  // Each login below is a new session of ANA's, as none sends the cookie back.
  config.limits.max_sessions_per_user = 10;
  host::web::Server server(config, {db, {}, host::web::system_now(), [](const std::string&) {}});
  server.start();
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  auto login_body = [](const char* user) {
    return json{{"user", user}, {"password", "secreta-larga-1"}}.dump();
  };

  // Two users at work, each with the window open and read once.
  CountingUser ana(base), bea(base);
  for (CountingUser* u : {&ana, &bea}) {
    ASSERT_EQ(u->log_in(login_body(u == &ana ? "ANA" : "BEA")).status, 200);
    // A second request, so that the HTTP connection is one kept open from now on.
    ASSERT_EQ(u->session().value("user", ""), u == &ana ? "ANA" : "BEA");
    json opened = u->open();
    ASSERT_EQ(opened.value("state", ""), "waiting") << opened.dump();
    EXPECT_EQ(u->shown(u->count()), "2 usuarios");
  }

  cluster.run("stop");
  // A read in a window halts its session, and says so in words for people.
  for (CountingUser* u : {&ana, &bea}) {
    u->count();
    json s;
    for (int i = 0; i < 400; ++i) {
      s = u->session();
      if (s.value("halted", false)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(s.value("halted", false)) << s.dump();
    const std::string said = s.value("halt_message", "");
    EXPECT_EQ(said.rfind("Error de conexión con la base de datos", 0), 0u) << said;
    EXPECT_EQ(said.find("qxev-restart"), std::string::npos) << "no socket path: " << said;
    EXPECT_EQ(said.find("server closed"), std::string::npos) << "no driver text: " << said;
  }
  // A login meanwhile is told that the database is away; the server keeps serving.
  auto away = ana.http().post("/api/login", login_body("ANA"));
  EXPECT_EQ(away.status, 503) << away.body;
  EXPECT_EQ(json::parse(away.body, nullptr, false).value("message", ""),
            "La base de datos no responde.")
      << away.body;

  cluster.run("start-again");
  // On the HTTP connections of before the restart: new sessions, whose windows read again.
  for (CountingUser* u : {&ana, &bea}) {
    for (int i = 0; i < 3; ++i) {
      auto again = u->log_in(login_body(u == &ana ? "ANA" : "BEA"));
      EXPECT_EQ(again.status, 200) << "login " << i + 1 << " on the old connection: " << again.body;
      EXPECT_TRUE(again.reused) << "the HTTP connection of before the restart";
    }
    json opened = u->open();
    ASSERT_EQ(opened.value("state", ""), "waiting") << opened.dump();
    EXPECT_EQ(u->shown(u->count()), "2 usuarios");
  }
  // And on a new one.
  CountingUser fresh(base);
  auto first = fresh.log_in(login_body("BEA"));
  EXPECT_EQ(first.status, 200) << first.body;
  EXPECT_FALSE(first.reused);
  json opened = fresh.open();
  ASSERT_EQ(opened.value("state", ""), "waiting") << opened.dump();
  EXPECT_EQ(fresh.shown(fresh.count()), "2 usuarios");
  server.stop();
}

}  // namespace
