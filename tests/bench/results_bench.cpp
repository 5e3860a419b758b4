// The result lines of one employee (BrwHEVM) in an evaluation of 1,000 and of 1,000,000
// lines, 200 lines per employee, on SQLite (a temporary file) and on PostgreSQL (a fresh schema
// on the cluster of QXEV_BENCH_PG), played through the headless driver: opening the list
// (access, settings, the first page and the descriptions of the employee's competencies and
// factors) and paging down through the employee's lines. Neither reads more than the
// employee's lines, so each costs the same whatever the evaluation's size; the run prints each
// figure and the ratio of the big evaluation's to the small one's (the goal is at most 2).
//
//   tests/bench/run build results       (or `make bench` for every benchmark)
//   build/bin/qxev_results_bench        (SQLite only, unless QXEV_BENCH_PG is set)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/module_loader.h"
#include "platform/db/database.h"
#include "platform/db/dialect.h"
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/errors.h"
#include "platform/session/request.h"
#include "platform/session/session.h"
#include "platform/settings/ini.h"
#include "platform/ui/driver.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/users.h"
#include "suite/globals/globals.h"
#include "suite/modules/registry.h"

namespace {

namespace ui = platform::ui;
using platform::db::Database;
using platform::db::Query;
using Clock = std::chrono::steady_clock;

// Both evaluation sizes use this same count, so 1,000 lines make 5 employees and 1,000,000 make
// 5,000, while the list under test holds 200 lines either way.
constexpr long kLinesPerEmployee = 200;
// Being odd, it makes the median one measured opening with ten on each side of it.
constexpr int kOpens = 21;
constexpr int kCompetencies = 20;

double ms_of(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its own copy to sort, so the caller's order stays. It needs at least one value; an even
// count gives the upper of the two middle ones.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Zero padding to seven digits makes text order agree with number order up to 9,999,999: 42 with
// prefix E gives E0000042. The paging check in measure relies on these exact keys.
std::string numbered(const char* prefix, long i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%07ld", prefix, i);
  return buf;
}

// Builds all rows in memory column by column, then inserts them in one transaction. The callback
// must push one value into every column for each row, into texts or numbers as the column
// requires, at the index the column has in names.
void bulk(Database& db, const std::string& table, const std::vector<const char*>& names,
          long rows, const std::function<void(long, std::vector<platform::db::BulkColumn>&)>& row) {
  const auto& t = suite::table(table);
  std::vector<platform::db::BulkColumn> columns(names.size());
  for (size_t c = 0; c < names.size(); ++c) columns[c].column = &t.column(names[c]);
  for (long i = 0; i < rows; ++i) row(i, columns);
  platform::db::Transaction tx(db);
  db.dialect().bulk_insert(db.sql(), t, columns);
  tx.commit();
}

// One evaluation of `lines` lines: every employee has 200, one competency line in two
// answered, one line in ten a factor line.
void fill(Database& db, long lines) {
  suite::migrate(db);
  Query(db, "INSERT INTO HEV (CNSHEV, DESCRIPCION) VALUES ('EV1', 'Evaluacion')").execute();
  // Whole employees only: lines is expected to be a multiple of 200, as otherwise the last HEVM
  // lines would name an employee without a HEVE row.
  const long employees = lines / kLinesPerEmployee;
  bulk(db, "HEVE", {"CNSHEV", "EMPLEADO", "EVALUADOR", "OFICIO"}, employees,
       [](long i, auto& c) {
         c[0].texts.push_back("EV1");
         c[1].texts.push_back(numbered("E", i));
         c[2].texts.push_back("900");
         c[3].texts.push_back("VEND");
       });
  bulk(db, "HAB", {"HABILIDAD", "DESCRIPCION", "TIPOCOMP"}, kCompetencies, [](long i, auto& c) {
    c[0].texts.push_back("C" + std::to_string(i));
    c[1].texts.push_back("Competencia " + std::to_string(i));
    c[2].texts.push_back("TEC");
  });
  Query(db, "INSERT INTO FTE (CNSFTE, DESCRIPCION) VALUES ('F1', 'Puntualidad')").execute();
  Query(db, "INSERT INTO FTEG (CNSFTE, CNSFTEG, DESCRIPCION) VALUES ('F1', 'G1', 'A tiempo')")
      .execute();
  bulk(db, "HEVM",
       {"CNSHEV", "EMPLEADO", "CNSHEVM", "INDEVALUACION", "OFICIO", "HABILIDAD", "CODPREGUNTA",
        "CNSHETV", "LIMITE_INF", "CNSFTE", "CNSFTEG", "INDAPLANACCION", "EVALUADOR"},
       lines, [](long i, auto& c) {
         const long n = i % kLinesPerEmployee;
         const bool factor = n % 10 == 9;
         c[0].texts.push_back("EV1");
         c[1].texts.push_back(numbered("E", i / kLinesPerEmployee));
         c[2].texts.push_back(numbered("L", n));
         c[3].texts.push_back(factor ? "F" : "C");
         c[4].texts.push_back("VEND");
         c[5].texts.push_back(factor ? "" : "C" + std::to_string(n % kCompetencies));
         c[6].texts.push_back(factor ? "" : numbered("Q", n));
         c[7].texts.push_back(n % 2 ? "T5" : "");
         c[8].numbers.push_back(n % 2 ? 2.5 : 0);
         c[9].texts.push_back(factor ? "F1" : "");
         c[10].texts.push_back(factor ? "G1" : "");
         c[11].texts.push_back(n % 3 ? "0" : "1");
         c[12].texts.push_back("900");
       });
  // Gives the query planner statistics on the rows just loaded, so that its plans for the big
  // table don't rest on default estimates.
  Query(db, "ANALYZE").execute();
  db.close_thread_connection();
}

struct Figures {
  double open = 0, page = 0;
};

// The employee in the middle of the evaluation, positioned as the evaluation entry does.
std::string g_employee;

// Runs as the procedure the driver starts. It takes no arguments, so the employee comes through
// g_employee, which measure sets first. Each key is put into a cleared record before the fetch
// that reads the row by it, and both rows are in place before the list is called.
void OpenResults() {
  suite::ktb().USUARIO = "BENCH";
  platform::db::Record& header = platform::db::buffer(suite::table("HEV"));
  header.clear();
  header.set("CNSHEV", std::string_view("EV1"));
  platform::db::file(suite::table("HEV")).fetch("HEVLLAVE");
  platform::db::Record& employee = platform::db::buffer(suite::table("HEVE"));
  employee.clear();
  employee.set("CNSHEV", std::string_view("EV1"));
  employee.set("EMPLEADO", std::string_view(g_employee));
  platform::db::file(suite::table("HEVE")).fetch("HEVELLAVE");
  if (!suite::ProcedureRegistry::instance().call("QXEV:BRWHEVM")) {
    throw std::runtime_error("the module exports no BrwHEVM");
  }
}

Figures measure(const std::shared_ptr<Database>& db, long lines) {
  // Integer division picks E0000002 of 5 employees and E0002500 of 5,000, so there are lines of
  // other employees on both sides in key order.
  g_employee = numbered("E", lines / kLinesPerEmployee / 2);
  platform::Session session(db, "bench");
  {
    platform::SessionScope scope(session);
    // The user OpenResults names must exist before the first opening. The session scope covers
    // just this step and ends before the driver takes the session.
    if (!suite::find_user("BENCH")) suite::add_user({"BENCH", "Bench", "", true, true, ""});
  }
  Figures f;
  ui::Driver d(session, std::chrono::seconds(60));
  // Untimed: the first windows of a process pay for what is made once.
  for (int i = 0; i < 3; ++i) {
    d.start(OpenResults, "BrwHEVM");
    d.close();
  }
  std::vector<double> times;
  for (int i = 0; i < kOpens; ++i) {
    // Only the start is timed; closing the window stays outside the figure.
    times.push_back(ms_of([&] { d.start(OpenResults, "BrwHEVM"); }));
    d.close();
  }
  f.open = median(times);

  d.start(OpenResults, "BrwHEVM");
  const long page = static_cast<long>(d.control("?BROWSE:1").list.page);
  times.clear();
  // The opening already shows the first page, and only whole pages are scrolled. With a page of
  // 18, 200 / 18 is 11, so 10 scrolls follow.
  const long pages = kLinesPerEmployee / page - 1;
  for (long i = 0; i < pages; ++i) {
    times.push_back(ms_of([&] { d.scroll("?BROWSE:1", ui::ScrollKind::kLines, page); }));
  }
  f.page = median(times);
  const auto rows = d.rows("?BROWSE:1");
  const std::string last = rows.back().back();
  // Proves that each scroll moved a full page. With a page of 18 and 10 scrolls, the last row
  // shown must be 18 * 11 - 1 = 197, L0000197. The line number is read from the last column, the
  // employee from the one before it.
  if (last != numbered("L", page * (pages + 1) - 1)) throw std::runtime_error("paging ended on " + last);
  if (rows.back().size() < 2 || rows.front()[rows.front().size() - 2] != g_employee) {
    throw std::runtime_error("the list shows another employee's lines");
  }
  d.close();
  return f;
}

void report(const char* backend, long lines, const Figures& f) {
  std::printf("results %s lines=%ld open_ms=%.3f page_ms=%.3f\n", backend, lines, f.open, f.page);
  std::fflush(stdout);
}

using Make = std::function<std::shared_ptr<Database>(long lines)>;

// Makes, fills and measures a separate database for each size. The small one comes first, and its
// figures are the divisors of the ratios.
void run(const char* backend, const Make& make) {
  Figures figures[2];
  const long sizes[] = {1000, 1000000};
  for (int i = 0; i < 2; ++i) {
    auto db = make(sizes[i]);
    fill(*db, sizes[i]);
    figures[i] = measure(db, sizes[i]);
    db->close_thread_connection();
    report(backend, sizes[i], figures[i]);
  }
  std::printf("results %s ratio open=%.2f page=%.2f (1000000 lines over 1000; goal <= 2)\n",
              backend, figures[1].open / figures[0].open, figures[1].page / figures[0].page);
  std::fflush(stdout);
}

}  // namespace

int main() {
  platform::ErrorClass reporter;
  platform::set_current_error_reporter(&reporter);
  // The process id keeps the directory and the schemas of runs at the same time apart.
  const std::string tag = std::to_string(getpid());
  auto dir = std::filesystem::temp_directory_path() / ("qxev-results-bench-" + tag);
  std::filesystem::create_directories(dir);
  platform::INIClass settings;
  settings.init((dir / "Qxev.INI").string());
  int status = 0;
  try {
    auto module = host::LoadedModule::load(host::module_path());
    module->init(&reporter, &settings);
    run("sqlite", [&](long lines) {
      return std::make_shared<Database>("sqlite3://db=" +
                                        (dir / (std::to_string(lines) + ".db")).string());
    });
    // An empty variable counts as not set.
    if (const char* pg = std::getenv("QXEV_BENCH_PG"); pg && *pg) {
      Database admin("postgresql://" + std::string(pg));
      std::vector<std::string> schemas;
      try {
        run("postgresql", [&](long lines) {
          std::string schema = "qxresults_bench_" + tag + "_" + std::to_string(lines);
          Query(admin, "CREATE SCHEMA " + schema).execute();
          // Recorded only once created, so the cleanup drops no schema this run didn't make.
          schemas.push_back(schema);
          // The search path makes unqualified table names resolve to the new schema, so fill and
          // the list need no schema in their SQL.
          return std::make_shared<Database>("postgresql://" + std::string(pg) +
                                            " options='-c search_path=" + schema + "'");
        });
      } catch (...) {
        // A failed run drops its schemas too, then passes the error on to the outer handler, which
        // prints it and sets the exit status to 1.
        for (const auto& s : schemas) Query(admin, "DROP SCHEMA " + s + " CASCADE").execute();
        throw;
      }
      for (const auto& s : schemas) Query(admin, "DROP SCHEMA " + s + " CASCADE").execute();
      admin.close_thread_connection();
    } else {
      std::printf("results postgresql skipped: QXEV_BENCH_PG is not set\n");
    }
    module->kill();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "results_bench: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  // With the error code a failed removal doesn't throw, and the status stays that of the
  // benchmark.
  std::filesystem::remove_all(dir, ec);
  // The reporter is local to main, so the global pointer is cleared before it goes away.
  platform::set_current_error_reporter(nullptr);
  return status;
}
