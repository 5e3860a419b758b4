// qxev: the program around the evaluation module.
#include <CLI/CLI.hpp>

#include "host/batch.h"

int main(int argc, char** argv) {
  CLI::App app{"qxev: evaluación del desempeño"};
  // Exactly one subcommand must be given.
  app.require_subcommand(1);
  host::add_db_commands(app);
  host::add_demo_command(app);
  host::add_user_commands(app);
  host::add_var_commands(app);
  host::add_calc_command(app);
  host::add_import_command(app);
  host::add_export_command(app);
  host::add_report_command(app);
  host::add_serve_command(app);
  // Parsing runs the chosen command's callback; a CLI::RuntimeError thrown there becomes the value
  // main returns.
  CLI11_PARSE(app, argc, argv);
  return 0;
}
