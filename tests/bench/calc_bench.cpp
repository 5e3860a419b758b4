// The rating calculation (`qxev calc`) over whole evaluations of 10,000, 100,000 and 1,000,000
// answered result lines, with each method, on SQLite and on PostgreSQL (QXEV_BENCH_PG), against
// two yardsticks measured in the same run on the same rows:
//   - the floor: one plain UPDATE rewriting PUNTAJE on the same lines;
//   - the SQL rewrite: the method written by hand as set-based SQL (calc_rewrite.h), checked
//     first to give the same values as the calculation on all four columns.
// Each round runs the floor, the rewrite, the floor and the calculation, in that order, so that
// every measured step rewrites lines the step before changed; three rounds, medians reported.
// The calculation runs as the command does, in a process of its own, whose peak resident set
// is reported; the detail flag is off in the rounds and at its default in one run more.
//
//   tests/bench/run build calc          (or `make bench` for every benchmark)
//   build/bin/qxev_calc_bench [--sqlite|--postgresql] [LINES...]
//                                         (PostgreSQL only when QXEV_BENCH_PG is set)
//   build/bin/qxev_calc_bench --sql       prints the rewrites
//   QXEV_BENCH_QXEV=other/bin/qxev ...    measures another build's qxev
//   build/bin/qxev_calc_bench --hold [--sqlite|--postgresql] LINES
//                                         builds the evaluation, prints its database URL and
//                                         waits for Enter before dropping it (for a profiler)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "suite/demo/demo.h"
#include "suite/query/variables.h"
#include "tests/bench/calc_rewrite.h"
#include "tests/support/testdb.h"

extern char** environ;

namespace {

constexpr int kLinesPerEmployee = 20;
constexpr int kRounds = 3;
constexpr char kEvaluation[] = "BENCH";
constexpr long kCheckedLines = 10000;

double seconds_of(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Result {
  std::string backend, method;
  long lines;
  double seconds, sql, floor, rss_mb;
};

std::filesystem::path g_dir;  // the run's own folder: the calculation's log lands there
bool g_hold = false;          // build, show the database and wait, without measuring

// Puts the table back in a steady state before each measured step: dead row versions
// reclaimed (PostgreSQL), the write-ahead log folded into the database (SQLite).
void settle(qxtest::TestDatabase& tdb) {
  if (tdb.postgresql()) {
    platform::db::Query(tdb.db(), "VACUUM ANALYZE HEVM").execute();
  } else {
    platform::db::Query(tdb.db(), "PRAGMA wal_checkpoint(TRUNCATE)").each([](const soci::row&) {
      return false;
    });
  }
}

double in_transaction(qxtest::TestDatabase& tdb, const std::string& text, int values) {
  settle(tdb);
  return seconds_of([&] {
    platform::db::Transaction t(tdb.db());
    platform::db::Query q(tdb.db(), text);
    for (int i = 0; i < values; ++i) q.bind(kEvaluation);
    q.execute();
    t.commit();
  });
}

double floor_seconds(qxtest::TestDatabase& tdb) {
  return in_transaction(tdb,
                        "UPDATE HEVM SET PUNTAJE = PUNTAJE + 1 WHERE CNSHEV = ? AND "
                        "INDEVALUACION = 'C'",
                        1);
}

std::string rewrite(qxtest::TestDatabase& tdb, const std::string& method) {
  return method == "GR" ? qxbench::grouped_rewrite(tdb.postgresql())
                        : qxbench::direct_rewrite(tdb.postgresql());
}

double sql_seconds(qxtest::TestDatabase& tdb, const std::string& method) {
  return in_transaction(tdb, rewrite(tdb, method), 2);
}

// The qxev beside the benchmark, or the one QXEV_BENCH_QXEV names (another build's, to compare);
// found at the start, before a rebuild can replace the benchmark's own file.
std::string g_program;

struct Run {
  double seconds = 0, rss_mb = 0;
  uintmax_t log_bytes = 0;
};

// A process's peak resident set counts the memory of the process it was started from until it
// starts its program, so a child of the benchmark would report the benchmark's memory too. The
// benchmark starts itself afresh as a small measurer, which starts the command, waits for it
// and prints its wall time and peak resident set.
int measure(char** command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    execv(command[0], command);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return 2;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.6f %ld\n", seconds, usage.ru_maxrss);  // kilobytes on Linux
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// `qxev calc` on the evaluation, in a process of its own.
Run calc_run(qxtest::TestDatabase& tdb) {
  settle(tdb);
  // The running program itself, even when a rebuild has replaced its file since.
  const std::string self = "/proc/self/exe";
  std::vector<std::string> args = {self,   "--measure", g_program,      "calc",
                                   "--db", tdb.url(),   "--evaluation", kEvaluation};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The log goes to the run's folder.
  std::vector<std::string> env_texts;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("TMPDIR=", 0) != 0) env_texts.emplace_back(*e);
  env_texts.push_back("TMPDIR=" + g_dir.string());
  std::vector<char*> envp;
  for (auto& e : env_texts) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start " + self);
  }
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid failed");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("qxev calc failed");

  Run run;
  long kilobytes = 0;
  if (std::sscanf(text.c_str(), "%lf %ld", &run.seconds, &kilobytes) != 2)
    throw std::runtime_error("no measurement from the measurer: " + text);
  run.rss_mb = static_cast<double>(kilobytes) / 1024.0;
  for (const auto& f : std::filesystem::directory_iterator(g_dir)) {
    if (f.path().filename().string().rfind("qxev-calificacion-", 0) != 0) continue;
    run.log_bytes = std::max(run.log_bytes, f.file_size());
    std::filesystem::remove(f.path());
  }
  return run;
}

// The four values of every line, in key order.
std::vector<std::string> stored_values(qxtest::TestDatabase& tdb) {
  std::vector<std::string> out;
  platform::db::Query q(tdb.db(),
                        "SELECT EMPLEADO, CNSHEVM, PUNTAJE, FACTOR, PONDERADOR, PESOPARCIAL FROM "
                        "HEVM WHERE CNSHEV = ? ORDER BY EMPLEADO, CNSHEVM");
  q.bind(kEvaluation);
  q.each([&](const soci::row& r) {
    std::string s = platform::db::row_text(r, 0) + " " + platform::db::row_text(r, 1);
    for (size_t i = 2; i < 6; ++i) {
      char digits[40];
      std::snprintf(digits, sizeof digits, " %.17g", platform::db::row_number(r, i));
      s += digits;
    }
    out.push_back(std::move(s));
    return true;
  });
  return out;
}

void clear_values(qxtest::TestDatabase& tdb) {
  platform::db::Query q(tdb.db(),
                        "UPDATE HEVM SET PUNTAJE = -7, FACTOR = -7, PONDERADOR = -7, PESOPARCIAL = "
                        "-7 WHERE CNSHEV = ?");
  q.bind(kEvaluation);
  q.execute();
}

// The rewrite and the calculation store the same values on every line.
void check_rewrite(qxtest::TestDatabase& tdb, const std::string& method) {
  clear_values(tdb);
  calc_run(tdb);
  const auto by_calc = stored_values(tdb);
  clear_values(tdb);
  sql_seconds(tdb, method);
  const auto by_sql = stored_values(tdb);
  size_t differ = 0;
  for (size_t i = 0; i < std::min(by_calc.size(), by_sql.size()); ++i) {
    if (by_calc[i] == by_sql[i]) continue;
    if (differ++ < 5)
      std::printf("#   calc: %s\n#   sql:  %s\n", by_calc[i].c_str(), by_sql[i].c_str());
  }
  if (differ || by_calc.size() != by_sql.size())
    throw std::runtime_error("the SQL rewrite of " + method + " differs from the calculation on " +
                             std::to_string(differ) + " lines");
  std::printf("# %s %s: the SQL rewrite stores the calculation's values on all %zu lines\n",
              tdb.postgresql() ? "postgresql" : "sqlite", method.c_str(), by_calc.size());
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
    if (g_hold) {
      std::printf("# %s\n# Enter drops it\n", tdb.url().c_str());
      std::fflush(stdout);
      std::getchar();
      continue;
    }
    // A first rewrite of freshly written lines costs what later ones do not (PostgreSQL sets
    // the rows' hint bits, both back ends grow their files): it is not measured.
    floor_seconds(tdb);
    for (const char* method : {"GR", "DI"}) {
      suite::set_variable("HEVem:TPcalifica", method);
      suite::set_variable("HEVem:ClcCalifDebug", "0");
      if (lines <= kCheckedLines) check_rewrite(tdb, method);
      std::vector<double> floor, sql, calc;
      double rss = 0;
      for (int round = 0; round < kRounds; ++round) {
        floor.push_back(floor_seconds(tdb));
        sql.push_back(sql_seconds(tdb, method));
        floor.push_back(floor_seconds(tdb));
        const Run run = calc_run(tdb);
        calc.push_back(run.seconds);
        rss = std::max(rss, run.rss_mb);
      }
      const std::string name = std::string(method) == "GR" ? "grouped" : "direct";
      const double c = median(calc), s = median(sql), f = median(floor);
      const double per = 1e6 / static_cast<double>(made);
      std::printf(
          "# %s %s lines=%ld calc %.3f s (%.2f us/line), sql %.3f s (%.2f us/line), floor "
          "%.3f s (%.2f us/line), peak rss %.1f MB\n",
          backend.c_str(), name.c_str(), made, c, c * per, s, s * per, f, f * per, rss);
      // The detail flag at its default: the log holds several lines per result line.
      suite::set_variable("HEVem:ClcCalifDebug", "1");
      floor_seconds(tdb);
      const Run detail = calc_run(tdb);
      std::printf(
          "# %s %s lines=%ld with the detail log: calc %.3f s (%.2f us/line), log %.1f "
          "MB, peak rss %.1f MB\n",
          backend.c_str(), name.c_str(), made, detail.seconds, detail.seconds * per,
          static_cast<double>(detail.log_bytes) / 1e6, detail.rss_mb);
      std::fflush(stdout);
      results.push_back({backend, name, made, c, s, f, rss});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--measure") return measure(argv + 2);
  if (const char* p = std::getenv("QXEV_BENCH_QXEV"); p && *p)
    g_program = p;
  else
    g_program = (std::filesystem::canonical("/proc/self/exe").parent_path() / "qxev").string();
  std::vector<long> sizes;
  std::vector<std::string> backends = {"sqlite", "postgresql"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--hold") {
      g_hold = true;
    } else if (a == "--sqlite" || a == "--postgresql") {
      backends = {a.substr(2)};
    } else if (a == "--sql") {
      // The rewrites, to read or to run by hand.
      for (bool pg : {false, true})
        std::printf("-- %s\n%s;\n%s;\n", pg ? "postgresql" : "sqlite",
                    qxbench::grouped_rewrite(pg).c_str(), qxbench::direct_rewrite(pg).c_str());
      return 0;
    } else
      sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty()) sizes = {10000, 100000, 1000000};

  g_dir = std::filesystem::temp_directory_path() / ("qxev-calc-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(g_dir);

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
    std::printf(
        "calc %s %s lines=%ld seconds=%.3f sql_seconds=%.3f floor_seconds=%.3f ratio_sql=%.2f "
        "ratio_floor=%.2f rss_mb=%.1f\n",
        r.backend.c_str(), r.method.c_str(), r.lines, r.seconds, r.sql, r.floor, r.seconds / r.sql,
        r.seconds / r.floor, r.rss_mb);
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
  return rc;
}
