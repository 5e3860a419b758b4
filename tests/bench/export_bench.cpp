// The export of a long list from the page, through the HTTP API of a real `qxev serve`, on
// SQLite (a temporary file) and on PostgreSQL (a fresh schema on the cluster of QXEV_BENCH_PG).
// The factor catalogue holds 100,000 and then 1,000,000 factors; for each size and format a
// new server is started, a user logs in, opens the catalogue and exports its list as the page
// does (the export_list event), polls while the export works, and downloads the document the
// session is handed, reading it as it arrives. The run prints one line per case:
//
//   export FORMAT rows=N seconds=S rss_mb=M backend=BACKEND
//
// seconds runs from the event to the document's last byte; rss_mb is the server's peak resident
// memory from the export's start (the login's password hash, which takes more, comes before
// and is not counted). Each line is followed by a comment with the server's memory before the export, the
// file's size and the progress the page was shown. The goal: memory that does not grow with the
// rows (the 1,000,000-row figure within a few megabytes of the 100,000-row one).
//
//   tests/bench/run build export
//   build/bin/qxev_export_bench [ROWS...]   (100000 1000000 by default; SQLite only, unless
//                                           QXEV_BENCH_PG is set)
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/dialect.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/users.h"
#include "tests/support/ports.h"
#include "tests/support/program.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kUser = "EXPORTA";
constexpr const char* kPassword = "clave-de-exportar";

// A browser's session: its cookie and CSRF token, one connection kept open.
class Browser {
 public:
  explicit Browser(std::string base) : base_(std::move(base)), curl_(curl_easy_init()) {}
  ~Browser() { curl_easy_cleanup(curl_); }
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  struct Answer {
    long status = 0;  // 0: no answer
    json body;
  };
  Answer call(const char* method, const std::string& path, const std::string& body = {}) {
    std::string got;
    perform(method, path, body, &Browser::keep, &got);
    Answer a{status_, json::parse(got, nullptr, false)};
    return a;
  }

  // A document, read as it arrives and never held: its size and its count of line ends.
  struct Download {
    long status = 0;
    uint64_t bytes = 0, lines = 0;
    std::string head;  // its first bytes
  };
  Download fetch(const std::string& path) {
    Download d;
    perform("GET", path, {}, &Browser::count, &d);
    if (!error_.empty()) throw std::runtime_error("GET " + path + ": " + error_);
    d.status = status_;
    return d;
  }
  void set_csrf(std::string csrf) { csrf_ = std::move(csrf); }

 private:
  void perform(const char* method, const std::string& path, const std::string& body,
               size_t (*sink)(char*, size_t, size_t, void*), void* out) {
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_URL, (base_ + path).c_str());
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 600L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, sink);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, out);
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
    status_ = 0;
    const CURLcode done = curl_easy_perform(curl_);
    if (done == CURLE_OK) curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status_);
    error_ = done == CURLE_OK ? "" : curl_easy_strerror(done);
    curl_slist_free_all(headers);
  }
  static size_t keep(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
  }
  static size_t count(char* data, size_t size, size_t n, void* out) {
    auto* d = static_cast<Download*>(out);
    const size_t len = size * n;
    if (d->head.size() < 8) d->head.append(data, std::min(len, 8 - d->head.size()));
    d->bytes += len;
    for (size_t i = 0; i < len; ++i) d->lines += data[i] == '\n';
    return len;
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
  std::string base_, cookie_, csrf_, error_;
  long status_ = 0;
  CURL* curl_;
};

double status_mb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  const std::string name = std::string(field) + ":";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name, 0) == 0) return std::stod(line.substr(name.size())) / 1024.0;
  return 0;
}

// Starts the count of a process's peak resident memory again from its present size.
void reset_peak(pid_t pid) {
  std::ofstream out("/proc/" + std::to_string(pid) + "/clear_refs");
  out << "5";
  out.flush();
  if (!out) throw std::runtime_error("cannot reset the server's peak memory");
}

// `qxev serve` on the database, with its temporary folder (where exports are written) in `dir`.
class Server {
 public:
  Server(const std::string& url, const fs::path& dir) {
    port_ = qxtest::free_port();
    std::ofstream(dir / "qxev.ini") << "[web]\n";
    const std::string program = std::string(QXEV_TEST_BIN_DIR) + "/qxev";
    const std::string log = (dir / "serve.log").string(),
                      listen = "127.0.0.1:" + std::to_string(port_),
                      settings = (dir / "qxev.ini").string(), tmp = dir.string();
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      setenv("TMPDIR", tmp.c_str(), 1);
      execl(program.c_str(), "qxev", "serve", "--db", url.c_str(), "--listen", listen.c_str(),
            "--settings", settings.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  pid_t pid() const { return pid_; }
  bool ready() const {
    for (int i = 0; i < 600; ++i) {
      Browser b(base());
      if (b.call("GET", "/api/session").status == 401) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string code(long i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "F%07ld", i);
  return buf;
}

// A new database with the user and `rows` factors.
void prepare(const std::string& url, long rows) {
  qxtest::ProgramRun r = qxtest::run_qxev({"db", "init", "--db", url});
  if (r.rc != 0) throw std::runtime_error("qxev db init failed: " + r.err);
  auto db = std::make_shared<platform::db::Database>(url);
  {
    platform::Session own(db, "QXEV", platform::Session::Kind::Batch);
    platform::SessionScope scope(own);
    suite::add_user({kUser, "Usuario de exportación", "", true, true, ""});
    platform::db::Query(*db, "UPDATE USR SET CLAVE = ? WHERE USUARIO = ?")
        .bind(suite::hash_password(kPassword))
        .bind(kUser)
        .execute();
  }
  const auto& t = suite::table("FTE");
  const char* names[] = {"CNSFTE", "DESCRIPCION", "CDGCIA", "PONDERADOR"};
  platform::db::Transaction tx(*db);
  for (long from = 0; from < rows; from += 100000) {
    std::vector<platform::db::BulkColumn> columns(4);
    for (size_t c = 0; c < 4; ++c) columns[c].column = &t.column(names[c]);
    for (long i = from; i < std::min(rows, from + 100000); ++i) {
      columns[0].texts.push_back(code(i));
      columns[1].texts.push_back("Factor de evaluación número " + std::to_string((i * 7919) % rows));
      columns[2].texts.push_back(i % 3 ? "01" : "02");
      columns[3].numbers.push_back(static_cast<double>(i % 1000) / 8.0);
    }
    db->dialect().bulk_insert(db->sql(), t, columns);
  }
  tx.commit();
  platform::db::Query(*db, "ANALYZE").execute();
  db->close_thread_connection();
}

// Polls while the procedure works, as the page does; the progress percentages it was shown.
Browser::Answer settle(Browser& b, Browser::Answer a, std::set<int>& shown) {
  while (a.status == 200 && a.body.is_object() && a.body["state"] == "working") {
    for (const auto& s : a.body["view"]["stacks"])
      if (s["progress"].is_object()) shown.insert(s["progress"]["percent"].get<int>());
    a = b.call("GET", "/api/wait");
  }
  return a;
}

void one_case(const char* backend, const std::string& url, const fs::path& dir, long rows,
              const char* format) {
  Server server(url, dir);
  if (!server.ready()) throw std::runtime_error("the server did not start");
  Browser b(server.base());
  Browser::Answer in =
      b.call("POST", "/api/login", json{{"user", kUser}, {"password", kPassword}}.dump());
  if (in.status != 200) throw std::runtime_error("login: HTTP " + std::to_string(in.status));
  b.set_csrf(in.body["csrf"]);
  std::set<int> shown;
  Browser::Answer started = settle(b, b.call("POST", "/api/start", R"({"procedure":"BrwFTE"})"), shown);
  if (started.status != 200 && started.status != 202)
    throw std::runtime_error("start: HTTP " + std::to_string(started.status));
  const int stack = started.body.value("thread", 1);
  // The login's password hash takes more memory than anything else the server does: the peak
  // is counted again from here.
  reset_peak(server.pid());
  const double before_mb = status_mb(server.pid(), "VmRSS");

  const auto start = Clock::now();
  json event = {{"kind", "export_list"}, {"stack", stack}, {"control", "?BROWSE:1"}, {"text", format}};
  shown.clear();
  Browser::Answer done = settle(b, b.call("POST", "/api/event", event.dump()), shown);
  if (done.status != 200 || done.body["documents"].size() != 1)
    throw std::runtime_error(std::string("export: no document ") + done.body.dump().substr(0, 300));
  // The whole file, as its download link gives it (a long CSV file's tab shows its first part).
  const json& document = done.body["documents"][0];
  Browser::Download file = b.fetch(document["download"]);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double peak_mb = status_mb(server.pid(), "VmHWM");
  if (file.status != 200) throw std::runtime_error("document: HTTP " + std::to_string(file.status));
  if (file.bytes != document["size"].get<uint64_t>())
    throw std::runtime_error("the document came with " + std::to_string(file.bytes) + " of its " +
                             document["size"].dump() + " bytes");
  // Every row came: a CSV file has a line per row and one of headings; a workbook is a zip file.
  if (std::string(format) == "csv" && file.lines != static_cast<uint64_t>(rows) + 1)
    throw std::runtime_error("the CSV file has " + std::to_string(file.lines) + " lines");
  if (std::string(format) == "xlsx" && file.head.rfind("PK", 0) != 0)
    throw std::runtime_error("the workbook is not a zip file");

  std::printf("export %s rows=%ld seconds=%.2f rss_mb=%.1f backend=%s\n", format, rows, seconds,
              peak_mb, backend);
  std::printf("#   %s %s rows=%ld: server %.1f MB before the export, file %.1f MB, progress shown "
              "%zu times (%d%% to %d%%)\n",
              backend, format, rows, before_mb, static_cast<double>(file.bytes) / 1048576.0,
              shown.size(), shown.empty() ? 0 : *shown.begin(), shown.empty() ? 0 : *shown.rbegin());
  std::fflush(stdout);
  b.call("POST", "/api/logout", "{}");
}

using Make = std::function<std::string(long rows)>;

void run(const char* backend, const Make& make, const fs::path& dir, const std::vector<long>& sizes) {
  for (long rows : sizes) {
    const std::string url = make(rows);
    prepare(url, rows);
    for (const char* format : {"xlsx", "csv"}) {
      const fs::path run_dir = dir / (std::string(backend) + "-" + std::to_string(rows) + "-" + format);
      fs::create_directories(run_dir);
      one_case(backend, url, run_dir, rows, format);
      fs::remove_all(run_dir);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  for (long n : sizes)
    if (n < 1 || n > 1048575) {
      std::fprintf(stderr, "export_bench: ROWS from 1 to 1048575 (a worksheet's rows)\n");
      return 2;
    }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string tag = std::to_string(getpid());
  const fs::path dir = fs::temp_directory_path() / ("qxev-export-bench-" + tag);
  fs::create_directories(dir);
  int rc = 0;
  try {
    run("sqlite", [&](long rows) {
          return "sqlite3://db=" + (dir / ("factores-" + std::to_string(rows) + ".db")).string();
        }, dir, sizes);
    if (const char* pg = std::getenv("QXEV_BENCH_PG"); pg && *pg) {
      platform::db::Database admin("postgresql://" + std::string(pg));
      std::vector<std::string> schemas;
      try {
        run("postgresql", [&](long rows) {
              std::string schema = "qxexport_bench_" + tag + "_" + std::to_string(rows);
              platform::db::Query(admin, "CREATE SCHEMA " + schema).execute();
              schemas.push_back(schema);
              return "postgresql://" + std::string(pg) + " options='-c search_path=" + schema + "'";
            }, dir, sizes);
      } catch (...) {
        for (const auto& s : schemas) platform::db::Query(admin, "DROP SCHEMA " + s + " CASCADE").execute();
        throw;
      }
      for (const auto& s : schemas) platform::db::Query(admin, "DROP SCHEMA " + s + " CASCADE").execute();
      admin.close_thread_connection();
    } else {
      std::printf("# QXEV_BENCH_PG is not set: PostgreSQL skipped\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "export_bench: %s\n", e.what());
    rc = 1;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}
