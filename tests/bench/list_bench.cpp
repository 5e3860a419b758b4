// A list window over the factor table with 1,000 and with 1,000,000 rows, on SQLite (a
// temporary file) and on PostgreSQL (a fresh schema on the cluster of QXEV_BENCH_PG), played
// through the headless driver as a user would: opening the window (access check, settings and
// the first page), paging down a page at a time in the code order, and locating a description
// in the description order (a key that is not unique). A list reads only the rows in view, so
// each costs the same whatever the table's size; the run prints each figure, the ratio of the
// big table's to the small one's (the goal is at most 2), and for reference the time of the
// bare SQL page query.
//
//   tests/bench/run build list          (or `make bench` for every benchmark)
//   build/bin/qxev_list_bench           (SQLite only, unless QXEV_BENCH_PG is set)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/classes/window_manager.h"
#include "platform/db/database.h"
#include "platform/db/dialect.h"
#include "platform/db/statement.h"
#include "platform/session/errors.h"
#include "platform/session/request.h"
#include "platform/session/session.h"
#include "platform/ui/driver.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/access_adapter.h"
#include "suite/framework/users.h"
#include "suite/globals/globals.h"

namespace {

namespace ui = platform::ui;
using platform::db::Database;
using platform::db::Query;
using Clock = std::chrono::steady_clock;

// Rows per page. It sets the list's height and the distance of each scroll, and measure() works
// out from it which row paging must end on.
constexpr int kPage = 20;
constexpr int kOpens = 21;
// The first page and 45 more show 20 * 46 = 920 rows, so paging stays inside the 1,000-row table.
// Above 49 it would run off the end there, and the check on the last row in measure() would fail.
constexpr int kPages = 45;
constexpr int kLocates = 100;

// Times one call on the steady clock, so a change of the system time cannot distort a figure.
double ms_of(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's samples in order. The list must not be empty. With
// an even count it gives the upper of the two middle values: of 100 samples, the 51st smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The zero padding makes text order equal number order, which the paging check and the bare page
// query rely on. Row 919 is "F0000919".
std::string code(long i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "F%07ld", i);
  return buf;
}

// Descriptions in another order than the codes: a permutation of the row numbers.
std::string description(long i, long rows) {
  // 7919 shares no factor with 1,000 or 1,000,000, so each number below `rows` comes up exactly
  // once and any of them can be located. With 1,000 rows, row 1 gives 7919 % 1000, "Factor
  // 0000919". The product reaches about 7.9 billion for the big table, so it needs a 64-bit long.
  char buf[48];
  std::snprintf(buf, sizeof buf, "Factor %07ld", (i * 7919) % rows);
  return buf;
}

// Creates the tables, then makes all the rows in memory and writes them with one bulk insert. Text
// columns fill `texts` and the number column fills `numbers`, one value per row in each, so that
// the same index means the same row.
void fill(Database& db, long rows) {
  suite::migrate(db);
  const auto& t = suite::table("FTE");
  std::vector<platform::db::BulkColumn> columns(4);
  const char* names[] = {"CNSFTE", "DESCRIPCION", "CDGCIA", "PONDERADOR"};
  for (size_t c = 0; c < 4; ++c) columns[c].column = &t.column(names[c]);
  for (long i = 0; i < rows; ++i) {
    columns[0].texts.push_back(code(i));
    columns[1].texts.push_back(description(i, rows));
    columns[2].texts.push_back(i % 3 ? "01" : "02");
    columns[3].numbers.push_back(static_cast<double>(i % 100));
  }
  platform::db::Transaction tx(db);
  db.dialect().bulk_insert(db.sql(), t, columns);
  tx.commit();
  // Refreshes the planner's statistics after the load, so that queries are planned for the table's
  // real size.
  Query(db, "ANALYZE").execute();
  db.close_thread_connection();
}

// The control names are the link to the rest: BrwBench() binds its orders and buttons to them, and
// measure() scrolls and types by them. The column order matters too, since measure() reads the
// code from cell 0 and the description from cell 1.
ui::Window list_window() {
  ui::Window w{.title = "Factores de Evaluacion"};
  w.add({.name = "?Sheet", .kind = ui::ControlKind::kSheet});
  w.add(
      {.name = "?Tab:1", .kind = ui::ControlKind::kTab, .text = "Por Factor", .parent = "?Sheet"});
  w.add({.name = "?Tab:2",
         .kind = ui::ControlKind::kTab,
         .text = "Por Descripcion",
         .parent = "?Sheet"});
  ui::Control list{.name = "?BROWSE:1", .kind = ui::ControlKind::kList};
  list.list.columns = {{.heading = "Factor", .picture = "@s20", .field = "FTE:CNSFTE"},
                       {.heading = "Descripción", .picture = "@s60", .field = "FTE:DESCRIPCION"},
                       {.heading = "Ponderador", .picture = "@n10.2", .field = "FTE:PONDERADOR"},
                       {.heading = "Compañía", .picture = "@s2", .field = "FTE:CDGCIA"}};
  list.list.page = kPage;
  w.add(std::move(list));
  w.add({.name = "?FTE:CNSFTE",
         .kind = ui::ControlKind::kEntry,
         .picture = "@s20",
         .field = "FTE:CNSFTE",
         .parent = "?Tab:1"});
  w.add({.name = "?FTE:DESCRIPCION",
         .kind = ui::ControlKind::kEntry,
         .picture = "@s60",
         .field = "FTE:DESCRIPCION",
         .parent = "?Tab:2"});
  for (const char* b : {"?Insert", "?Change", "?Delete", "?Close"}) {
    w.add({.name = b, .kind = ui::ControlKind::kButton, .text = b});
  }
  return w;
}

// The procedure the driver starts for each window. It runs as the user measure() has added
// beforehand, and ties each sort order to a tab and to the entry that locates in it. The buttons
// get an empty action, as the run presses none of them.
void BrwBench() {
  suite::ktb().USUARIO = "BENCH";
  platform::WindowManager w("Bench:BrwFTE", list_window());
  w.add_list("?BROWSE:1", suite::table("FTE"))
      .order({"FTELLAVE", "?Tab:1", "?FTE:CNSFTE"})
      .order({"FTELLAVE1", "?Tab:2", "?FTE:DESCRIPCION"})
      .buttons("?Insert", "?Change", "?Delete", [] {});
  platform::GlobalResponse() = w.Run();
}

// Median times in milliseconds for one table size; `plain` is the bare SQL page query.
struct Figures {
  double open = 0, page = 0, locate = 0, plain = 0;
};

// Runs the steps on a filled table and checks where they land, so a list that shows the wrong rows
// throws instead of giving a figure. `rows` must be the count given to fill(), because the locate
// targets are drawn from it.
Figures measure(const std::shared_ptr<Database>& db, long rows) {
  platform::Session session(db, "bench");
  {
    platform::SessionScope scope(session);
    if (!suite::find_user("BENCH")) suite::add_user({"BENCH", "Bench", "", true, true, ""});
  }
  Figures f;
  ui::Driver d(session, std::chrono::seconds(60));
  // Untimed: the first windows of a process pay for what is made once (threads, connections).
  for (int i = 0; i < 3; ++i) {
    d.start(BrwBench, "BrwBench");
    d.scroll("?BROWSE:1", ui::ScrollKind::kLines, kPage);
    d.close();
  }
  std::vector<double> times;
  for (int i = 0; i < kOpens; ++i) {
    // Only the opening is timed; closing happens outside the clock.
    times.push_back(ms_of([&] { d.start(BrwBench, "BrwBench"); }));
    d.close();
  }
  f.open = median(times);

  // This window stays open for both the paging and the locating below.
  d.start(BrwBench, "BrwBench");
  times.clear();
  for (int i = 0; i < kPages; ++i) {
    times.push_back(ms_of([&] { d.scroll("?BROWSE:1", ui::ScrollKind::kLines, kPage); }));
  }
  f.page = median(times);
  // After 45 scrolls the last row in view must be number 20 * 46 - 1 = 919, "F0000919". A scroll
  // that moved less or more than a page would end elsewhere.
  const std::string last = d.rows("?BROWSE:1").back()[0];
  if (last != code(static_cast<long>(kPage) * (kPages + 1) - 1)) {
    throw std::runtime_error("paging ended on " + last);
  }

  d.choose_tab("?Tab:2");
  // The fixed seed repeats the same targets on every run.
  std::mt19937 random(7);
  times.clear();
  for (int i = 0; i < kLocates; ++i) {
    long target = static_cast<long>(random() % static_cast<unsigned long>(rows));
    char text[48];
    // Must keep the format of description(), or the text would match no row.
    std::snprintf(text, sizeof text, "Factor %07ld", target);
    times.push_back(ms_of([&] { d.type("?FTE:DESCRIPCION", text); }));
    const auto& list = d.control("?BROWSE:1").list;
    // The selected row must hold the exact description typed, not just a near one.
    if (d.rows("?BROWSE:1").at(static_cast<size_t>(list.selected))[1] != text) {
      throw std::runtime_error(std::string("locating ") + text + " failed");
    }
  }
  f.locate = median(times);
  d.close();

  // The bare page query, for reference.
  {
    platform::SessionScope scope(session);
    times.clear();
    for (int i = 0; i < kPages; ++i) {
      times.push_back(ms_of([&] {
        // Each pass starts after the code of row i * 20, the last pass after "F0000880", so the
        // small table always fills the limit. The 21 is one row more than kPage and is written out
        // in the SQL, apart from the constant.
        Query q(*db,
                "SELECT CNSFTE, DESCRIPCION, CDGCIA, PONDERADOR FROM FTE WHERE CNSFTE > ? "
                "ORDER BY CNSFTE LIMIT 21");
        q.bind(code(i * kPage));
        q.each([](const soci::row&) { return true; });
      }));
    }
    f.plain = median(times);
  }
  return f;
}

// Flushed at once, so the small table's figures show while the big one is still being filled.
void report(const char* backend, long rows, const Figures& f) {
  std::printf("list %s rows=%ld open_ms=%.3f page_ms=%.3f locate_ms=%.3f\n", backend, rows, f.open,
              f.page, f.locate);
  std::printf("# %s rows=%ld: bare SQL page query %.3f ms\n", backend, rows, f.plain);
  std::fflush(stdout);
}

// The sizes in the text are fixed and must agree with those in run(). The goal is only printed: a
// higher ratio does not change the exit code.
void ratio(const char* backend, const Figures& small, const Figures& big) {
  std::printf("list %s ratio open=%.2f page=%.2f locate=%.2f (1000000 rows over 1000; goal <= 2)\n",
              backend, big.open / small.open, big.page / small.page, big.locate / small.locate);
  std::fflush(stdout);
}

using Make = std::function<std::shared_ptr<Database>(long rows)>;

// `make` must give an empty database for each size, as fill() creates the tables and inserts the
// same codes from row 0. The small size comes first because ratio() takes the figures in that
// order.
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
  ratio(backend, figures[0], figures[1]);
}

}  // namespace

int main() {
  platform::ErrorClass reporter;
  platform::set_current_error_reporter(&reporter);
  suite::install_access_services();
  // The process number keeps the files and schemas of runs at the same time apart.
  const std::string tag = std::to_string(getpid());
  try {
    auto dir = std::filesystem::temp_directory_path() / ("qxev-list-bench-" + tag);
    std::filesystem::create_directories(dir);
    run("sqlite", [&](long rows) {
      return std::make_shared<Database>("sqlite3://db=" +
                                        (dir / (std::to_string(rows) + ".db")).string());
    });
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    // An empty variable counts as unset.
    if (const char* pg = std::getenv("QXEV_BENCH_PG"); pg && *pg) {
      Database admin("postgresql://" + std::string(pg));
      std::vector<std::string> schemas;
      try {
        run("postgresql", [&](long rows) {
          std::string schema = "qxlist_bench_" + tag + "_" + std::to_string(rows);
          Query(admin, "CREATE SCHEMA " + schema).execute();
          // Noted only once the schema exists, so the cleanup drops just what was created, even
          // when the second size fails.
          schemas.push_back(schema);
          // The search path makes the unqualified table names resolve inside the new schema, so
          // the same code serves both back ends.
          return std::make_shared<Database>("postgresql://" + std::string(pg) +
                                            " options='-c search_path=" + schema + "'");
        });
      } catch (...) {
        for (const auto& s : schemas) Query(admin, "DROP SCHEMA " + s + " CASCADE").execute();
        throw;
      }
      for (const auto& s : schemas) Query(admin, "DROP SCHEMA " + s + " CASCADE").execute();
      admin.close_thread_connection();
    } else {
      std::printf("list postgresql skipped: QXEV_BENCH_PG is not set\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "list_bench: %s\n", e.what());
    return 1;
  }
  platform::set_access_services(nullptr);
  platform::set_current_error_reporter(nullptr);
  return 0;
}
