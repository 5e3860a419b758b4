// The database server restarted under a running web server: while it is away a login is told
// so, and once it is back logins work again, on HTTP connections opened before the restart as
// on new ones. Connections found lost are replaced, never handed out again.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/web/server.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/users.h"
#include "tests/host/web/http_client.h"
#include "tests/support/testdb.h"

namespace {

namespace fs = std::filesystem;

// One HTTP connection kept open from request to request, as a browser keeps it.
class KeptConnection {
 public:
  explicit KeptConnection(std::string base) : base_(std::move(base)), curl_(curl_easy_init()) {}
  ~KeptConnection() { curl_easy_cleanup(curl_); }
  KeptConnection(const KeptConnection&) = delete;
  KeptConnection& operator=(const KeptConnection&) = delete;

  struct Answer {
    long status = 0;
    bool reused = false;  // sent on the connection of the request before
    std::string body;
  };

  Answer post(const std::string& path, const std::string& body) {
    Answer a;
    const std::string url = base_ + path;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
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

 private:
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

TEST(DatabaseRestart, LoginsWorkAgainOnOldAndNewHttpConnections) {
  if (qxtest::backend_name() != "postgresql")
    GTEST_SKIP() << "an embedded database has no server to restart";
  OwnCluster cluster;
  auto db = std::make_shared<platform::db::Database>(cluster.url());
  {
    platform::Session setup(db, "prueba");
    platform::SessionScope scope(setup);
    suite::migrate(*db);
    ASSERT_TRUE(suite::add_user({"ANA", "Ana", "", false, true, ""}));
    ASSERT_TRUE(suite::set_password("ANA", "secreta-larga-1"));
    db->close_thread_connection();
  }
  host::web::ServerConfig config;
  config.address = "127.0.0.1";
  config.port = 0;
  // Each login below is a new session of ANA's, as none sends the cookie back.
  config.limits.max_sessions_per_user = 10;
  host::web::Server server(config, {db, {}, host::web::system_now(), [](const std::string&) {}});
  server.start();
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string good = nlohmann::json{{"user", "ANA"}, {"password", "secreta-larga-1"}}.dump();

  KeptConnection old(base);
  ASSERT_EQ(old.post("/api/login", good).status, 200);
  ASSERT_EQ(old.post("/api/login", good).status, 200);  // the connection now stays open

  cluster.run("stop");
  auto away = old.post("/api/login", good);
  EXPECT_EQ(away.status, 503) << away.body;
  EXPECT_EQ(nlohmann::json::parse(away.body, nullptr, false).value("message", ""),
            "La base de datos no responde.")
      << away.body;

  cluster.run("start-again");
  for (int i = 0; i < 3; ++i) {
    auto again = old.post("/api/login", good);
    EXPECT_EQ(again.status, 200) << "login " << i + 1 << " on the old connection: " << again.body;
    EXPECT_TRUE(again.reused) << "the HTTP connection of before the restart";
  }
  qxtest::web::HttpClient fresh(base);
  EXPECT_EQ(fresh.post("/api/login", good).status, 200);
  server.stop();
}

}  // namespace
