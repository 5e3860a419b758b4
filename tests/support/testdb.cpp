#include "tests/support/testdb.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <unistd.h>

#include "platform/db/statement.h"
#include "suite/dictionary/dictionary.h"

namespace qxtest {

namespace {
std::string env(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}
// The temporary folder of this test process, its own: tests of both back ends run side by side
// under the same user, and the files named after the user (the calculation's log) would
// otherwise be one file for both. Made at the first test database and removed at exit.
void own_temporary_folder() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "qxtest-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return;
    static const std::string folder = pattern;
    setenv("TMPDIR", folder.c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
  });
}

std::string unique_name() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  return "t" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
         std::to_string(rd() % 100000);
}
}  // namespace

std::string backend_name() {
  std::string b = env("QXEV_TEST_BACKEND");
  if (!b.empty()) return b;
  return env("QXEV_TEST_PG").empty() ? "sqlite" : "postgresql";
}

bool TestDatabase::postgresql() const { return backend_name() == "postgresql"; }

TestDatabase::TestDatabase(bool create_schema) {
  own_temporary_folder();
  std::string name = unique_name();
  if (postgresql()) {
    std::string pg = env("QXEV_TEST_PG");
    if (pg.empty()) throw std::runtime_error("QXEV_TEST_PG is not set");
    {
      platform::db::Database admin("postgresql://" + pg);
      platform::db::Query(admin, "CREATE SCHEMA " + name).execute();
      admin.close_thread_connection();
    }
    schema_ = name;
    url_ = "postgresql://" + pg + " options='-c search_path=" + name + "'";
  } else {
    dir_ = (std::filesystem::temp_directory_path() / ("qxev-" + name)).string();
    std::filesystem::create_directories(dir_);
    url_ = "sqlite3://db=" + dir_ + "/test.db";
  }
  db_ = std::make_shared<platform::db::Database>(url_);
  session_ = std::make_unique<platform::Session>(db_, "prueba");
  scope_ = std::make_unique<platform::SessionScope>(*session_);
  if (create_schema) suite::migrate(*db_);
}

TestDatabase::~TestDatabase() {
  scope_.reset();
  session_.reset();
  db_->close_thread_connection();
  db_.reset();
  if (!schema_.empty()) {
    try {
      platform::db::Database admin("postgresql://" + env("QXEV_TEST_PG"));
      platform::db::Query(admin, "DROP SCHEMA " + schema_ + " CASCADE").execute();
      admin.close_thread_connection();
    } catch (...) {
      // The cluster is thrown away at the end of the run anyway.
    }
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::unique_ptr<platform::Session> TestDatabase::new_session(const std::string& user) {
  return std::make_unique<platform::Session>(db_, user);
}

double TestDatabase::scalar(const std::string& sql) {
  double v = 0;
  platform::db::Query(*db_, sql).each([&](const soci::row& r) {
    v = platform::db::row_number(r, 0);
    return false;
  });
  return v;
}

}  // namespace qxtest
