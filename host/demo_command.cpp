// qxev demo: fills a database with the sample company.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "host/batch.h"
#include "platform/db/database.h"
#include "suite/demo/demo.h"
#include "suite/dictionary/dictionary.h"

namespace host {

namespace {

// Above this size the sample evaluation is left out unless asked for: it is a demo of the
// windows, not of volume.
constexpr int kSmallDemo = 1000;

struct Options {
  std::string url;
  int employees = 50;
  uint32_t seed = 1;
  bool if_empty = false;
  bool evaluation = false, no_evaluation = false;
};

// Brings the schema up to date, fills the database and prints a summary. The migration comes first
// so that fill finds its tables even in a new database file. Returns 0 also when the fill was
// skipped.
int run(const Options& o, platform::Session& s) {
  // Taken before the migration, so the seconds printed at the end include creating the schema.
  auto started = std::chrono::steady_clock::now();
  suite::migrate(s.database());
  suite::demo::Options d;
  d.employees = o.employees;
  d.seed = o.seed;
  d.if_empty = o.if_empty;
  // --evaluation wins at any size. Without either flag the limit is inclusive: 1000 employees get
  // the sample evaluation and 1001 do not.
  d.evaluation = o.evaluation || (!o.no_evaluation && o.employees <= kSmallDemo);
  suite::demo::Summary summary;
  try {
    summary = suite::demo::fill(s.database(), d);
  } catch (const std::runtime_error& e) {
    std::cerr << "qxev: " << e.what() << '\n';
    return 1;
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Finding employees already there counts as success, so a script can repeat the command with
  // --if-empty and still get 0.
  if (summary.skipped) {
    std::cout << "la base de datos ya tiene empleados: no se agregan datos de demostración\n";
    return 0;
  }
  std::cout << "compañía de demostración (semilla " << o.seed << ", " << o.employees << " empleados"
            << (d.evaluation ? ", con evaluación " + std::string(suite::demo::kEvaluation) : "")
            << "):\n";
  // These lines go through printf and the ones around them through cout; they come out in order
  // because the C++ streams are synchronised with stdio by default.
  for (const auto& [table, rows] : summary.rows) std::printf("  %-5s %9ld\n", table.c_str(), rows);
  std::printf("  total %9ld filas en %.2f s\n", summary.total(), seconds);
  std::cout << "usuarios de demostración sin contraseña:";
  for (const auto& u : suite::demo::demo_users()) std::cout << ' ' << u;
  std::cout << "; asigne una con qxev user passwd USUARIO\n" << std::flush;
  return 0;
}

}  // namespace

void add_demo_command(CLI::App& app) {
  // The options outlive this function through the shared pointer the callback holds; CLI11 keeps
  // references to the fields and fills them while parsing.
  auto o = std::make_shared<Options>();
  auto* demo = app.add_subcommand("demo", "llena la base de datos con una compañía de ejemplo");
  add_db_option(*demo, o->url);
  demo->add_option("--employees", o->employees, "número de empleados")
      ->check(CLI::Range(1, 10000000))
      ->capture_default_str();
  demo->add_option("--seed", o->seed, "semilla: la misma semilla da los mismos datos")
      ->capture_default_str();
  demo->add_flag("--if-empty", o->if_empty, "no hace nada si la base ya tiene empleados");
  // Kept in a variable so that --no-evaluation can exclude it: giving both flags is a parse error,
  // and run never sees both set.
  auto* with = demo->add_flag("--evaluation", o->evaluation,
                              "crea una evaluación de ejemplo (por omisión hasta 1000 empleados)");
  demo->add_flag("--no-evaluation", o->no_evaluation, "no crea la evaluación de ejemplo")
      ->excludes(with);
  demo->callback([o] {
    std::fflush(stdout);
    int rc = run_batch(o->url, [o](platform::Session& s) { return run(*o, s); });
    if (rc != 0) throw CLI::RuntimeError(rc);
  });
}

}  // namespace host
