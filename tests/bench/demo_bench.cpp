// The fill of `qxev demo --employees 50000` on SQLite (a temporary file) and on PostgreSQL (a
// fresh schema on the cluster of QXEV_BENCH_PG), against the limit measured in the same run:
// the database copying the same rows from one schema (or file) into an empty one with a plain
// INSERT ... SELECT per table, which is what storing them costs without making and sending
// them.
//
//   tests/bench/run build demo          (or `make bench` for every benchmark)
//   build/bin/qxev_demo_bench [EMPLOYEES] (SQLite only, unless QXEV_BENCH_PG is set)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "suite/demo/demo.h"
#include "suite/dictionary/dictionary.h"

namespace {

using platform::db::Database;
using platform::db::Query;

double seconds_of(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Measure {
  double seconds = 0, limit = 0;
  long rows = 0;
};

// Fills `db` as the command does (schema first, outside the time), then copies every table
// written into the empty schema of the same tables that `target(table)` names.
Measure measure(const std::shared_ptr<Database>& db, Database& empty, int employees,
                const std::function<void()>& attach,
                const std::function<std::string(const std::string&)>& target) {
  Measure m;
  suite::migrate(*db);
  suite::migrate(empty);
  empty.close_thread_connection();
  suite::demo::Summary summary;
  {
    platform::Session session(db, "bench");
    platform::SessionScope scope(session);
    suite::demo::Options o;
    o.employees = employees;
    o.evaluation = false;  // as the command leaves it for a company this size
    m.seconds = seconds_of([&] { summary = suite::demo::fill(*db, o); });
  }
  m.rows = summary.total();
  attach();
  m.limit = seconds_of([&] {
    platform::db::Transaction t(*db);
    for (const auto& [table, rows] : summary.rows)
      if (rows > 0)
        Query(*db, "INSERT INTO " + target(table) + " SELECT * FROM " + table).execute();
    t.commit();
  });
  db->close_thread_connection();
  return m;
}

void report(const char* backend, int employees, const Measure& m) {
  std::printf("# %s: %ld rows in %.3f s; copying them inside the database %.3f s (ratio %.2f)\n",
              backend, m.rows, m.seconds, m.limit, m.seconds / m.limit);
  std::printf("demo %s employees=%d seconds=%.3f rows=%ld\n", backend, employees, m.seconds,
              m.rows);
  std::fflush(stdout);
}

void run_sqlite(int employees) {
  auto dir =
      std::filesystem::temp_directory_path() / ("qxev-demo-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string filled = (dir / "demo.db").string(), copy = (dir / "copy.db").string();
  {
    auto db = std::make_shared<Database>("sqlite3://db=" + filled);
    Database empty("sqlite3://db=" + copy);
    Measure m = measure(
        db, empty, employees,
        [&] { Query(*db, "ATTACH DATABASE ? AS copia").bind(copy).execute(); },
        [](const std::string& t) { return "copia." + t; });
    report("sqlite", employees, m);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void run_postgresql(const std::string& pg, int employees) {
  const std::string filled = "qxdemo_bench_" + std::to_string(getpid()),
                    copy = "qxdemo_copy_" + std::to_string(getpid());
  Database admin("postgresql://" + pg);
  for (const auto& s : {filled, copy}) Query(admin, "CREATE SCHEMA " + s).execute();
  try {
    auto db = std::make_shared<Database>("postgresql://" + pg +
                                         " options='-c search_path=" + filled + "'");
    Database empty("postgresql://" + pg + " options='-c search_path=" + copy + "'");
    Measure m = measure(
        db, empty, employees, [] {}, [&](const std::string& t) { return copy + "." + t; });
    report("postgresql", employees, m);
  } catch (...) {
    for (const auto& s : {filled, copy}) Query(admin, "DROP SCHEMA " + s + " CASCADE").execute();
    throw;
  }
  for (const auto& s : {filled, copy}) Query(admin, "DROP SCHEMA " + s + " CASCADE").execute();
  admin.close_thread_connection();
}

}  // namespace

int main(int argc, char** argv) {
  int employees = argc > 1 ? std::atoi(argv[1]) : 50000;
  if (employees < 1) {
    std::fprintf(stderr, "demo_bench: EMPLOYEES must be a positive number\n");
    return 2;
  }
  try {
    run_sqlite(employees);
    if (const char* pg = std::getenv("QXEV_BENCH_PG"); pg && *pg)
      run_postgresql(pg, employees);
    else
      std::printf("demo postgresql skipped: QXEV_BENCH_PG is not set\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
