// The rating calculation over whole evaluations of 10,000, 100,000 and 1,000,000 answered
// result lines, with each method, on SQLite and on PostgreSQL (QXEV_BENCH_PG), against the
// limit measured in the same run: one plain SQL UPDATE rewriting PUNTAJE on the same lines.
//
//   tests/bench/run build calc          (or `make bench` for every benchmark)
//   build/bin/qxev_calc_bench [--sqlite|--postgresql] [LINES...]
//                                         (PostgreSQL only when QXEV_BENCH_PG is set)
//
// The calculation runs with the detail flag off: with it on, the log holds several lines per
// result line, and the benchmark would measure the writing of a text file.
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
#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/errors.h"
#include "platform/settings/ini.h"
#include "suite/demo/demo.h"
#include "suite/dictionary/dictionary.h"
#include "suite/modules/registry.h"
#include "suite/query/variables.h"
#include "tests/support/testdb.h"

namespace {

constexpr int kLinesPerEmployee = 20;
constexpr int kRounds = 2;
constexpr char kEvaluation[] = "BENCH";

double seconds_of(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Result {
  std::string backend, method;
  long lines;
  double seconds, limit;
};

// Puts the table back in a steady state between two rewrites of the same lines, so that each
// measurement starts from the same place: dead row versions reclaimed (PostgreSQL), the
// write-ahead log folded into the database (SQLite).
void settle(qxtest::TestDatabase& tdb) {
  if (tdb.postgresql()) {
    platform::db::Query(tdb.db(), "VACUUM ANALYZE HEVM").execute();
  } else {
    platform::db::Query(tdb.db(), "PRAGMA wal_checkpoint(TRUNCATE)").each([](const soci::row&) {
      return false;
    });
  }
}

double limit_seconds(qxtest::TestDatabase& tdb) {
  return seconds_of([&] {
    platform::db::Transaction t(tdb.db());
    platform::db::Query q(tdb.db(),
                          "UPDATE HEVM SET PUNTAJE = PUNTAJE + 1 WHERE CNSHEV = ? AND "
                          "INDEVALUACION = 'C'");
    q.bind(kEvaluation);
    q.execute();
    t.commit();
  });
}

double calc_seconds() {
  auto& hev = platform::db::buffer(suite::table("HEV"));
  hev.clear();
  hev.set("CNSHEV", kEvaluation);
  return seconds_of([] {
    if (!suite::ProcedureRegistry::instance().call("O_CALCCALIFICACION", "G"))
      throw std::runtime_error("O_CALCCALIFICACION is not exported");
  });
}

void run_backend(const std::string& backend, const std::vector<long>& sizes,
                 std::vector<Result>& results) {
  setenv("QXEV_TEST_BACKEND", backend.c_str(), 1);
  for (long lines : sizes) {
    qxtest::TestDatabase tdb;
    const int employees = static_cast<int>(lines / kLinesPerEmployee);
    double build = seconds_of([&] {
      suite::demo::Options o;
      // Some jobs of the company have no questions; their holders are not evaluated.
      o.employees = employees + employees / 10 + 20;
      o.evaluation = false;
      suite::demo::fill(tdb.db(), o);
      suite::demo::EvaluationSpec plan;
      plan.code = kEvaluation;
      plan.employees = employees;
      plan.lines_per_employee = kLinesPerEmployee;
      plan.answered_fraction = 1.0;
      suite::demo::build_evaluation(tdb.db(), plan);
    });
    const long made = static_cast<long>(
        tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE CNSHEV = 'BENCH' AND INDEVALUACION = 'C'"));
    std::printf("# %s: %ld lines of %d employees built in %.1f s\n", backend.c_str(), made,
                employees, build);
    std::fflush(stdout);
    suite::set_variable("HEVem:ClcCalifDebug", "0");
    // The log, when kept, is not shown; the lines say it was.
    bool log_kept = false;
    tdb.session().set_document_handler([&](const std::string&) { log_kept = true; });
    // A first rewrite of freshly written lines costs what later ones do not (PostgreSQL sets
    // the rows' hint bits, both back ends grow their files): it is not measured.
    settle(tdb);
    limit_seconds(tdb);
    for (const char* method : {"GR", "DI"}) {
      suite::set_variable("HEVem:TPcalifica", method);
      // The better of two rounds, each a limit and a calculation, on a machine that others
      // share. Every rewrite changes the lines' values, as a rewrite that changes nothing costs
      // less on SQLite.
      double limit = 1e300, calc = 1e300;
      log_kept = false;
      for (int round = 0; round < kRounds; ++round) {
        settle(tdb);
        limit = std::min(limit, limit_seconds(tdb));
        settle(tdb);
        calc = std::min(calc, calc_seconds());
      }
      const std::string name = std::string(method) == "GR" ? "grouped" : "direct";
      std::printf("# %s %s lines=%ld calc %.3f s (%.2f us/line), limit %.3f s (%.2f us/line)%s\n",
                  backend.c_str(), name.c_str(), made, calc, calc * 1e6 / static_cast<double>(made),
                  limit, limit * 1e6 / static_cast<double>(made), log_kept ? ", log kept" : "");
      std::fflush(stdout);
      results.push_back({backend, name, made, calc, limit});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  std::vector<std::string> backends = {"sqlite", "postgresql"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sqlite" || a == "--postgresql")
      backends = {a.substr(2)};
    else
      sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty()) sizes = {10000, 100000, 1000000};

  // The module as the host loads it, with its settings and its log in a folder of the run's.
  auto dir =
      std::filesystem::temp_directory_path() / ("qxev-calc-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  platform::INIClass settings;
  settings.init((dir / "Qxev.INI").string());
  settings.update("RRU", "Archivo", (dir / "rru.txt").string());
  platform::ErrorClass reporter;
  auto module = host::LoadedModule::load(host::module_path());
  module->init(&reporter, &settings);

  std::vector<Result> results;
  int rc = 0;
  try {
    for (const auto& backend : backends) {
      if (backend == "sqlite") {
        run_backend("sqlite", sizes, results);
      } else if (const char* pg = std::getenv("QXEV_BENCH_PG"); pg && *pg) {
        setenv("QXEV_TEST_PG", pg, 1);
        run_backend("postgresql", sizes, results);
      } else {
        std::printf("# QXEV_BENCH_PG is not set: PostgreSQL skipped\n");
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "calc_bench: %s\n", e.what());
    rc = 1;
  }
  for (const auto& r : results)
    std::printf("calc %s %s lines=%ld seconds=%.3f limit_seconds=%.3f ratio=%.2f\n",
                r.backend.c_str(), r.method.c_str(), r.lines, r.seconds, r.limit,
                r.seconds / r.limit);
  module->kill();
  module.reset();
  for (const auto& t : suite::dictionary().tables()) t->attach_reporter(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
