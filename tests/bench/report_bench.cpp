// The evaluation report of a big evaluation to PDF: `qxev demo --employees N` (one evaluation
// over every employee), then `qxev report --from EV2026 --to-pdf FILE` with every information
// item of the format, run as the program on SQLite (a temporary file). Against the limit
// measured in the same run: the database reading, with plain statements, every row the
// report prints (the assignments with their employees, jobs and evaluators, the result lines,
// the additional data). The run prints one line:
//
//   report employees=N pages=P seconds=S pages_per_second=R rss_mb=M sql_seconds=L ratio=X
//
// rss_mb is the report program's peak resident memory; the goal is memory that does not grow
// with the employees (the pages go to the PDF one at a time) and a time a few times the
// reading.
//
//   tests/bench/run build report
//   build/bin/qxev_report_bench [EMPLOYEES]   (5000 by default)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

double seconds_of(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Run {
  int rc = -1;
  long max_rss_kb = 0;
};

// Runs the qxev of this build in `dir`, its output into `log`; with its peak memory.
Run qxev(const std::vector<std::string>& args, const fs::path& dir, const fs::path& log) {
  std::vector<std::string> all = {std::string(QXEV_TEST_BIN_DIR) + "/qxev"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  Run r;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return r;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) r.rc = WEXITSTATUS(status);
  r.max_rss_kb = usage.ru_maxrss;
  return r;
}

int pdf_pages(const fs::path& pdf) {
  std::string cmd = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char line[512];
  int pages = -1;
  while (std::fgets(line, sizeof line, p)) {
    if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
  }
  ::pclose(p);
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  const int employees = argc > 1 ? std::atoi(argv[1]) : 5000;
  std::string t = (fs::temp_directory_path() / "qxev-report-bench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(t.data());
  const std::string url = "sqlite3://db=" + (dir / "bench.db").string();
  const fs::path log = dir / "log.txt";
  auto must = [&](const std::vector<std::string>& args) {
    if (qxev(args, dir, log).rc != 0) {
      std::ifstream in(log);
      std::fprintf(stderr, "qxev %s failed:\n%s\n", args.front().c_str(),
                   std::string(std::istreambuf_iterator<char>(in), {}).c_str());
      std::exit(1);
    }
  };
  must({"db", "init", "--db", url});
  must({"demo", "--db", url, "--employees", std::to_string(employees), "--evaluation"});

  const fs::path pdf = dir / "informe.pdf";
  Run report;
  const double seconds = seconds_of(
      [&] { report = qxev({"report", "--db", url, "--from", "EV2026", "--to-pdf", pdf.string()},
                          dir, log); });
  if (report.rc != 0) {
    std::fprintf(stderr, "qxev report failed (%d)\n", report.rc);
    return 1;
  }
  const int pages = pdf_pages(pdf);

  // The floor: the rows the report prints, read by plain statements.
  double sql_seconds = 0;
  {
    auto db = std::make_shared<platform::db::Database>(url);
    platform::Session session(db, "bench");
    platform::SessionScope scope(session);
    long rows = 0;
    sql_seconds = seconds_of([&] {
      for (const char* sql :
           {"SELECT HEVE.EMPLEADO, HEVE.CNSHEV, HEVE.EVALUADOR, E.APELLIDOS, E.NOMBRES, "
            "E.DOCTO_IDENT, E.OFICIO, O.DESCRIPCION, V.APELLIDOS, V.NOMBRES FROM HEVE "
            "LEFT JOIN EMP E ON E.EMPLEADO = HEVE.EMPLEADO LEFT JOIN OFI O ON O.OFICIO = "
            "E.OFICIO LEFT JOIN EMP V ON V.EMPLEADO = HEVE.EVALUADOR ORDER BY HEVE.EMPLEADO",
            "SELECT EMPLEADO, CNSHEV, CNSFTE, CNSFTEG, COD_VALOR, VALORASGN, FTEVALOR FROM HEVM "
            "ORDER BY EMPLEADO, CNSHEV, CNSFTE, CNSHEVM",
            "SELECT EMPLEADO, CNSHEV, POLITICA, CNS_PLX, FECHA, TEXTO, VALOR, MEMOS FROM HEVX "
            "ORDER BY EMPLEADO, CNSHEV, POLITICA, CNS_PLX"}) {
        platform::db::Query q(*db, sql);
        q.each([&](const soci::row&) {
          ++rows;
          return true;
        });
      }
    });
    db->close_thread_connection();
  }
  std::printf(
      "report employees=%d pages=%d seconds=%.2f pages_per_second=%.1f rss_mb=%.1f "
      "sql_seconds=%.3f ratio=%.1f\n",
      employees, pages, seconds, pages > 0 ? pages / seconds : 0.0, report.max_rss_kb / 1024.0,
      sql_seconds, sql_seconds > 0 ? seconds / sql_seconds : 0.0);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
