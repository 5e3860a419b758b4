// `qxev serve` killed with SIGKILL while several users save forms through its HTTP API: every
// save the server acknowledged (the form closed and the list came back) is in the database,
// and a new server on the same database serves again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/statement.h"
#include "suite/framework/users.h"
#include "tests/host/web/http_client.h"
#include "tests/support/ports.h"
#include "tests/support/program.h"
#include "tests/support/testdb.h"

namespace qxtest::web {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kWriters = 4;
constexpr const char* kPassword = "clave-de-escritura";

// One run of `qxev serve` on the database, killed or stopped by the test.
class Served {
 public:
  Served(const std::string& url, const fs::path& dir) : port_(qxtest::free_port()) {
    std::ofstream(dir / "qxev.ini") << "[web]\nmax_sessions=100\n";
    const std::string program = std::string(QXEV_TEST_BIN_DIR) + "/qxev";
    const std::string log = (dir / "serve.log").string(), settings = (dir / "qxev.ini").string(),
                      listen = "127.0.0.1:" + std::to_string(port_);
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(out, 1);
      dup2(out, 2);
      execl(program.c_str(), "qxev", "serve", "--db", url.c_str(), "--listen", listen.c_str(),
            "--settings", settings.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Served() {
    if (pid_ > 0) kill_now();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Waits until it answers; bounded only against a hang.
  bool ready() const {
    for (int i = 0; i < 600; ++i) {
      try {
        if (HttpClient(base()).get("/api/session").status == 401) return true;
      } catch (const std::runtime_error&) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // SIGKILL; true when that is what ended it.
  bool kill_now() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  int port_;
  pid_t pid_ = -1;
};

// A user saving factors through the factor catalogue's form, one after another, in one window.
class Writer {
 public:
  Writer(std::string base, int number) : http_(std::move(base)), number_(number) {}

  static std::string user(int n) { return "ESCRIBE" + std::to_string(n); }

  // Logs in and opens the list; false when the server did not let it.
  bool open() {
    HttpResponse in =
        http_.post("/api/login", json{{"user", user(number_)}, {"password", kPassword}}.dump());
    if (in.status != 200) return fail("login: " + std::to_string(in.status) + " " + in.body);
    const std::string set = in.header("set-cookie");
    cookie_ = "Cookie: " + set.substr(0, set.find(';'));
    csrf_ = "X-CSRF-Token: " + in.json()["csrf"].get<std::string>();
    json started = settle(http_.post("/api/start", R"({"procedure":"BrwFTE"})", {cookie_, csrf_}));
    stack_ = started.value("thread", 0);
    return on_top(started, "Factores de Evaluacion", "start");
  }

  // Saves one factor through the form; true when the save was answered.
  bool save(const std::string& code, const std::string& name) {
    return event({{"kind", "press"}, {"control", "?Insert"}}, "Registro de Factores") &&
           event({{"kind", "accept"}, {"control", "?FTE:CNSFTE"}, {"text", code}},
                 "Registro de Factores") &&
           event({{"kind", "accept"}, {"control", "?FTE:DESCRIPCION"}, {"text", name}},
                 "Registro de Factores") &&
           event({{"kind", "press"}, {"control", "?OK"}}, "Factores de Evaluacion");
  }

  // Saves factors until the server goes away; each one whose save was answered goes to `acked`.
  void save_until_gone(std::atomic<int>& total, std::mutex& m,
                       std::map<std::string, std::string>& acked) {
    try {
      for (int n = 0;; ++n) {
        const std::string code = "K" + std::to_string(number_) + "-" + std::to_string(n);
        const std::string name = "Guardado por " + user(number_) + " numero " + std::to_string(n);
        if (!save(code, name)) return;
        std::lock_guard g(m);
        acked[code] = name;
        ++total;
      }
    } catch (const std::runtime_error&) {
      // The server is gone: what was in flight was never acknowledged.
    }
  }

  // Once the server is killed, an answer cut short is no fault of the server's.
  void killed() { killed_ = true; }
  const std::string& trouble() const { return trouble_; }

 private:
  bool event(json e, const char* title) {
    e["stack"] = stack_;
    HttpResponse r = http_.post("/api/event", e.dump(), {cookie_, csrf_});
    if (r.status != 200) return fail(e.dump() + ": " + std::to_string(r.status) + " " + r.body);
    return on_top(settle(r), title, e.dump());
  }
  // Polls while the procedure works, as the page does.
  json settle(const HttpResponse& r) {
    json a = r.json();
    for (int i = 0; i < 100 && a.is_object() && a["state"] == "working"; ++i)
      a = http_.get("/api/wait", {cookie_}).json();
    return a;
  }
  bool on_top(const json& a, const char* title, const std::string& what) {
    if (!a.is_object() || a["state"] != "waiting") return fail(what + ": " + a.dump().substr(0, 300));
    for (const auto& s : a["view"]["stacks"])
      if (s["id"] == stack_ && s["modal"].is_null() && !s["windows"].empty() &&
          s["windows"].back()["title"] == title)
        return true;
    return fail(what + ": not on " + title + ": " + a.dump().substr(0, 300));
  }
  bool fail(std::string why) {
    if (trouble_.empty() && !killed_) trouble_ = std::move(why);
    return false;
  }

  HttpClient http_;
  int number_;
  int stack_ = 0;
  std::string cookie_, csrf_, trouble_;
  std::atomic<bool> killed_{false};
};

class KilledServer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qxev-killed-" + std::to_string(getpid()) + "-" + qxtest::backend_name());
    fs::create_directories(dir);
    ProgramRun init = run_qxev({"db", "init", "--db", tdb.url()});
    ASSERT_EQ(init.rc, 0) << init.err;
    const std::string hash = suite::hash_password(kPassword);
    for (int i = 0; i < kWriters; ++i) {
      ASSERT_TRUE(suite::add_user({Writer::user(i), "Usuario que escribe", "", true, true, ""}));
      platform::db::Query(tdb.db(), "UPDATE USR SET CLAVE = ? WHERE USUARIO = ?")
          .bind(hash)
          .bind(Writer::user(i))
          .execute();
    }
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string log() {
    std::ifstream in(dir / "serve.log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  qxtest::TestDatabase tdb;
  fs::path dir;
};

TEST_F(KilledServer, NothingAcknowledgedIsLostAndTheNextServerServes) {
  std::map<std::string, std::string> acked;
  {
    Served server(tdb.url(), dir);
    ASSERT_TRUE(server.ready()) << log();
    std::vector<std::unique_ptr<Writer>> writers;
    for (int i = 0; i < kWriters; ++i) {
      writers.push_back(std::make_unique<Writer>(server.base(), i));
      ASSERT_TRUE(writers.back()->open()) << writers.back()->trouble() << log();
    }
    std::atomic<int> total{0};
    std::mutex m;
    std::vector<std::thread> threads;
    for (auto& w : writers)
      threads.emplace_back([&, w = w.get()] { w->save_until_gone(total, m, acked); });
    // Killed in the middle of the saves, when each writer had time for a few.
    for (int i = 0; i < 3000 && total < 6 * kWriters; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (auto& w : writers) w->killed();
    ASSERT_TRUE(server.kill_now());
    for (auto& t : threads) t.join();
    for (auto& w : writers)
      EXPECT_TRUE(w->trouble().empty()) << "a save went wrong before the kill: " << w->trouble();
    ASSERT_GE(acked.size(), static_cast<size_t>(6 * kWriters)) << log();
  }

  std::map<std::string, std::string> stored;
  platform::db::Query(tdb.db(), "SELECT CNSFTE, DESCRIPCION FROM FTE WHERE CNSFTE LIKE 'K%'")
      .each([&](const soci::row& r) {
        stored[platform::db::row_text(r, 0)] = platform::db::row_text(r, 1);
        return true;
      });
  for (const auto& [code, name] : acked) {
    auto it = stored.find(code);
    if (it == stored.end())
      ADD_FAILURE() << "the acknowledged factor " << code << " is lost";
    else
      EXPECT_EQ(it->second, name) << code;
  }
  // Besides those, at most the save each writer had in flight.
  EXPECT_LE(stored.size(), acked.size() + kWriters);

  // The database is whole for the next server: a writer saves again.
  Served again(tdb.url(), dir);
  ASSERT_TRUE(again.ready()) << log();
  Writer next(again.base(), 0);
  ASSERT_TRUE(next.open()) << next.trouble() << log();
  EXPECT_TRUE(next.save("KN", "Tras el reinicio")) << next.trouble() << log();
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM FTE WHERE CNSFTE = 'KN'"), 1);
}

}  // namespace
}  // namespace qxtest::web
