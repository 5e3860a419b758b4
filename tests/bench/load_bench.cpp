// Many users at once through the HTTP API of a real `qxev serve`, on SQLite (a temporary file)
// and on PostgreSQL (a fresh schema on the cluster of QXEV_BENCH_PG). Each session logs in
// and, until the time is up, opens the factor catalogue, scrolls its list, sorts it by a
// header and back, locates a code, inserts a factor, changes it, and closes the window, each
// step as the page sends it, on a connection it keeps open as a browser does. The run prints
// one line per back end:
//
//   load BACKEND sessions=N seconds=S requests=R errors=E p50_ms=A p99_ms=B rss_mb=M cpu_s=C
//
// requests and errors count every call (an error is an answer other than the one the step
// expects, a halt, or a failed connection); p50 and p99 are over the window events; rss_mb is
// the server's peak resident memory, and cpu_s the processor time it used while under load.
// The goals: no errors, p50 below 20 ms and p99 below 100 ms, and SQLite's CPU time within
// twice PostgreSQL's.
//
//   tests/bench/run build load          (or `make bench` for every benchmark)
//   build/bin/qxev_load_bench [SESSIONS [SECONDS]]   (50 and 20 by default; SQLite only,
//                                                     unless QXEV_BENCH_PG is set)
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "suite/framework/users.h"
#include "tests/support/ports.h"
#include "tests/support/program.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "clave-de-carga";

// One browser: a connection kept open between calls, the session's cookie and CSRF token.
class Browser {
 public:
  // `from`: the loopback address the browser connects from, as users come from machines of
  // their own; the server limits connections per address.
  Browser(std::string base, std::string from)
      : base_(std::move(base)), from_(std::move(from)), curl_(curl_easy_init()) {}
  ~Browser() { curl_easy_cleanup(curl_); }
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  struct Answer {
    long status = 0;  // 0: no answer
    json body;
  };
  Answer call(const char* method, const std::string& path, const std::string& body = {}) {
    std::string got;
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_URL, (base_ + path).c_str());
    if (!from_.empty()) curl_easy_setopt(curl_, CURLOPT_INTERFACE, from_.c_str());
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Browser::on_body);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &got);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Browser::on_header);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
    curl_slist* headers = nullptr;
    if (!cookie_.empty()) headers = curl_slist_append(headers, ("Cookie: " + cookie_).c_str());
    if (std::string(method) == "POST") {
      headers = curl_slist_append(headers, "Content-Type: application/json");
      if (!csrf_.empty()) headers = curl_slist_append(headers, ("X-CSRF-Token: " + csrf_).c_str());
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
      curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    Answer a;
    if (curl_easy_perform(curl_) == CURLE_OK) {
      curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &a.status);
      a.body = json::parse(got, nullptr, false);
    }
    curl_slist_free_all(headers);
    return a;
  }
  void set_csrf(std::string csrf) { csrf_ = std::move(csrf); }

 private:
  static size_t on_body(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  }
  static size_t on_header(char* data, size_t size, size_t n, void* self) {
    std::string line(data, size * n);
    const std::string name = "set-cookie: ";
    if (line.size() > name.size() &&
        std::equal(name.begin(), name.end(), line.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
      static_cast<Browser*>(self)->cookie_ = line.substr(name.size(), line.find(';') - name.size());
    return size * n;
  }
  std::string base_, from_, cookie_, csrf_;
  CURL* curl_;
};

struct Tally {
  std::mutex mutex;
  long requests = 0, errors = 0;
  std::vector<double> event_ms;
  std::vector<std::string> first_errors;
  void merge(long r, long e, std::vector<double>& ms, std::vector<std::string>& why) {
    std::lock_guard g(mutex);
    requests += r;
    errors += e;
    event_ms.insert(event_ms.end(), ms.begin(), ms.end());
    for (auto& w : why)
      if (first_errors.size() < 5) first_errors.push_back(std::move(w));
  }
};

// One user at work until `until`.
class Clerk {
 public:
  Clerk(const std::string& base, int number)
      : browser_(base, "127.0.1." + std::to_string(1 + number % 250)), number_(number) {}

  void work(Clock::time_point until, Tally& tally) {
    for (int round = 0; Clock::now() < until; ++round) {
      // A session that ended under the user (counted as an error) is logged in again.
      if (!logged_in_ && !log_in()) break;
      one_round(round);
    }
    if (logged_in_) call("POST", "/api/logout", "{}");
    report(tally);
  }

  static std::string user_name(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "CARGA%03d", n);
    return buf;
  }

 private:
  bool log_in() {
    Browser::Answer in = call("POST", "/api/login",
                              json{{"user", user_name(number_)}, {"password", kPassword}}.dump());
    if (!expect(in, 200, "login")) return false;
    browser_.set_csrf(in.body["csrf"]);
    logged_in_ = true;
    return true;
  }

  void one_round(int round) {
    Browser::Answer started = call("POST", "/api/start", R"({"procedure":"BrwFTE"})");
    if (!expect(started, 202, "start")) return;
    started = settle(started);
    stack_ = started.body.value("thread", 0);
    if (!waiting_on(started, "Factores de Evaluacion", "start")) return close_all();
    char code[24];
    std::snprintf(code, sizeof code, "C%03d-%05d", number_, round);
    const std::vector<std::pair<json, const char*>> steps = {
        {{{"kind", "scroll"}, {"control", "?BROWSE:1"}, {"scroll", "lines"}, {"amount", 5}},
         "Factores de Evaluacion"},
        {{{"kind", "header_click"}, {"control", "?BROWSE:1"}, {"column", 1}, {"key", 1}},
         "Factores de Evaluacion"},
        {{{"kind", "header_click"}, {"control", "?BROWSE:1"}, {"column", 1}, {"key", 257}},
         "Factores de Evaluacion"},
        {{{"kind", "locate"}, {"control", "?BROWSE:1"}, {"text", "C"}}, "Factores de Evaluacion"},
        {{{"kind", "press"}, {"control", "?Insert"}}, "Registro de Factores"},
        {{{"kind", "accept"}, {"control", "?FTE:CNSFTE"}, {"text", code}}, "Registro de Factores"},
        {{{"kind", "accept"}, {"control", "?FTE:DESCRIPCION"}, {"text", "Factor de carga"}},
         "Registro de Factores"},
        {{{"kind", "accept"}, {"control", "?FTE:PONDERADOR"}, {"text", "5"}},
         "Registro de Factores"},
        {{{"kind", "press"}, {"control", "?OK"}}, "Factores de Evaluacion"},
        {{{"kind", "press"}, {"control", "?Change"}}, "Registro de Factores"},
        {{{"kind", "accept"}, {"control", "?FTE:DESCRIPCION"}, {"text", "Factor cambiado"}},
         "Registro de Factores"},
        {{{"kind", "press"}, {"control", "?OK"}}, "Factores de Evaluacion"},
    };
    for (const auto& [event, title] : steps)
      if (!event_to(event, title)) return close_all();
    json close = {{"kind", "close"}, {"stack", stack_}};
    Browser::Answer closed = timed_event(close);
    if (!expect(closed, 200, "close")) return;
    closed = settle(closed);
    if (!closed.body.is_object() || !closed.body["view"]["stacks"].empty())
      fail("close: the window stayed open");
  }

  bool event_to(json event, const char* title) {
    event["stack"] = stack_;
    Browser::Answer a = timed_event(event);
    std::string what = event["kind"].get<std::string>() + " " + event.value("control", "");
    if (!expect(a, 200, what.c_str())) return false;
    return waiting_on(settle(a), title, what.c_str());
  }

  Browser::Answer timed_event(const json& event) {
    auto start = Clock::now();
    Browser::Answer a = call("POST", "/api/event", event.dump());
    event_ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return a;
  }

  // Polls while the procedure works, as the page does.
  Browser::Answer settle(Browser::Answer a) {
    for (int i = 0; i < 60 && a.status == 200 && a.body.is_object() && a.body["state"] == "working";
         ++i)
      a = call("GET", "/api/wait");
    return a;
  }

  // The session waits for the user, with `title` on top and no message box over it.
  bool waiting_on(const Browser::Answer& a, const char* title, const char* what) {
    if (!a.body.is_object() || a.body["state"] != "waiting") {
      fail(std::string(what) + ": state " +
           (a.body.is_object() ? a.body["state"].dump() + " " + a.body["view"]["halt_message"].dump()
                               : "?"));
      return false;
    }
    for (const auto& s : a.body["view"]["stacks"])
      if (s["id"] == stack_) {
        if (!s["modal"].is_null()) {
          fail(std::string(what) + ": " + s["modal"].dump());
          return false;
        }
        if (s["windows"].empty() || s["windows"].back()["title"] != title) {
          fail(std::string(what) + ": not on " + title);
          return false;
        }
        return true;
      }
    fail(std::string(what) + ": no stack");
    return false;
  }

  // After a step went wrong: the stack is closed window by window, answering any box.
  void close_all() {
    for (int i = 0; i < 6; ++i) {
      Browser::Answer a = call("GET", "/api/windows");
      if (a.status != 200 || !a.body.is_object() || a.body["view"]["stacks"].empty()) return;
      const json& s = a.body["view"]["stacks"][0];
      json e = s["modal"].is_null()
                   ? json{{"kind", "close"}, {"stack", s["id"]}}
                   : json{{"kind", "answer"}, {"stack", s["id"]}, {"button", s["modal"]["buttons"][0]}};
      settle(call("POST", "/api/event", e.dump()));
    }
  }

  Browser::Answer call(const char* method, const std::string& path, const std::string& body = {}) {
    ++requests_;
    return browser_.call(method, path, body);
  }
  bool expect(const Browser::Answer& a, long status, const char* what) {
    if (a.status == status) return true;
    // The session ended or halted under the user: a new login, as the page asks for.
    if (a.status == 401 || (a.status == 409 && a.body.is_object() && a.body["error"] == "halted"))
      logged_in_ = false;
    fail(std::string(what) + ": HTTP " + std::to_string(a.status) + " " +
         (a.body.is_object() ? a.body.dump().substr(0, 200) : ""));
    return false;
  }
  void fail(std::string why) {
    ++errors_;
    if (why_.size() < 3) why_.push_back(user_name(number_) + " " + why);
  }
  void report(Tally& tally) { tally.merge(requests_, errors_, event_ms_, why_); }

  Browser browser_;
  int number_;
  int stack_ = 0;
  bool logged_in_ = false;
  long requests_ = 0, errors_ = 0;
  std::vector<double> event_ms_;
  std::vector<std::string> why_;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The server's processor time so far, in seconds, and its peak resident memory in MiB.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string f;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stod(f);
    if (i == 15) {
      stime = std::stod(f);
      break;
    }
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
double peak_rss_mb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// `qxev serve` on the database, until it is stopped.
class Server {
 public:
  Server(const std::string& url, const std::filesystem::path& dir) {
    port_ = qxtest::free_port();
    std::ofstream(dir / "qxev.ini") << "[web]\nmax_sessions=1000\n";
    std::string program = std::string(QXEV_TEST_BIN_DIR) + "/qxev";
    std::string log = (dir / "serve.log").string(), listen = "127.0.0.1:" + std::to_string(port_),
                settings = (dir / "qxev.ini").string();
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      execl(program.c_str(), "qxev", "serve", "--db", url.c_str(), "--listen", listen.c_str(),
            "--settings", settings.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    log_ = log;
  }
  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  pid_t pid() const { return pid_; }
  // Waits until it answers; false when it does not within a minute.
  bool ready() const {
    for (int i = 0; i < 600; ++i) {
      Browser b(base(), {});
      if (b.call("GET", "/api/session").status == 401) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The server log's lines that tell of a halt or an error.
  std::vector<std::string> trouble() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
      if (line.find("detenida") != std::string::npos || line.find("error") != std::string::npos ||
          line.find("rechaz") != std::string::npos)
        lines.push_back(line);
    return lines;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string log_;
};

bool prepare(const std::string& url, int sessions) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"db", "init", "--db", url},
        std::vector<std::string>{"demo", "--db", url, "--no-evaluation"}}) {
    qxtest::ProgramRun r = qxtest::run_qxev(args);
    if (r.rc != 0) {
      std::fprintf(stderr, "load: qxev %s failed: %s\n", args[0].c_str(), r.err.c_str());
      return false;
    }
  }
  auto db = std::make_shared<platform::db::Database>(url);
  platform::Session own(db, "QXEV", platform::Session::Kind::Batch);
  platform::SessionScope scope(own);
  std::string hash = suite::hash_password(kPassword);
  for (int i = 0; i < sessions; ++i) {
    suite::add_user({Clerk::user_name(i), "Usuario de carga", "", true, true, ""});
    platform::db::Query(*db, "UPDATE USR SET CLAVE = ? WHERE USUARIO = ?")
        .bind(hash)
        .bind(Clerk::user_name(i))
        .execute();
  }
  db->close_thread_connection();
  return true;
}

int run(const char* backend, const std::string& url, const std::filesystem::path& dir,
        int sessions, int seconds) {
  if (!prepare(url, sessions)) return 1;
  Server server(url, dir);
  if (!server.ready()) {
    std::fprintf(stderr, "load %s: the server did not start\n", backend);
    return 1;
  }
  Tally tally;
  double cpu_before = cpu_seconds(server.pid());
  auto start = Clock::now(), until = start + std::chrono::seconds(seconds);
  std::vector<std::thread> clerks;
  for (int i = 0; i < sessions; ++i)
    clerks.emplace_back([&, i] { Clerk(server.base(), i).work(until, tally); });
  for (auto& t : clerks) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  double cpu = cpu_seconds(server.pid()) - cpu_before;
  std::printf(
      "load %s sessions=%d seconds=%.0f requests=%ld errors=%ld p50_ms=%.1f p99_ms=%.1f "
      "rss_mb=%.0f cpu_s=%.1f\n",
      backend, sessions, elapsed, tally.requests, tally.errors, percentile(tally.event_ms, 0.50),
      percentile(tally.event_ms, 0.99), peak_rss_mb(server.pid()), cpu);
  for (const auto& e : tally.first_errors) std::printf("#   %s\n", e.c_str());
  for (const auto& l : server.trouble()) std::printf("#   log: %s\n", l.c_str());
  std::fflush(stdout);
  return tally.errors == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int sessions = argc > 1 ? std::atoi(argv[1]) : 50;
  int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
  if (sessions < 1 || sessions > 900 || seconds < 1 || seconds > 600) {
    std::fprintf(stderr, "load_bench: SESSIONS 1..900, SECONDS 1..600\n");
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  auto dir = std::filesystem::temp_directory_path() / ("qxev-load-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "sqlite");
  std::filesystem::create_directories(dir / "postgresql");
  int rc = 0;
  try {
    rc |= run("sqlite", "sqlite3://db=" + (dir / "sqlite" / "qxev.db").string(), dir / "sqlite",
              sessions, seconds);
    if (const char* pg = std::getenv("QXEV_BENCH_PG"); pg && *pg) {
      std::string schema = "qxload_" + std::to_string(getpid());
      platform::db::Database admin(std::string("postgresql://") + pg);
      platform::db::Query(admin, "CREATE SCHEMA " + schema).execute();
      try {
        rc |= run("postgresql",
                  std::string("postgresql://") + pg + " options='-c search_path=" + schema + "'",
                  dir / "postgresql", sessions, seconds);
      } catch (...) {
        platform::db::Query(admin, "DROP SCHEMA " + schema + " CASCADE").execute();
        throw;
      }
      platform::db::Query(admin, "DROP SCHEMA " + schema + " CASCADE").execute();
      admin.close_thread_connection();
    } else {
      std::printf("# QXEV_BENCH_PG is not set: PostgreSQL skipped\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "load_bench: %s\n", e.what());
    rc = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
