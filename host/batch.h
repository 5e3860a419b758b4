#pragma once
// What every command of the qxev program shares: the database option and the batch host
// session a command runs in.
#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "platform/session/session.h"

namespace platform::db {
struct Table;
}

namespace host {

// The database a command uses when it is given no --db: the embedded SQLite file.
std::string default_db_url();

// Adds the --db URL option to a subcommand, bound to `url` (which starts as the default).
CLI::Option* add_db_option(CLI::App& command, std::string& url);

// Runs `body` in a batch host session (no windows) on the database named by `url`, as the
// user `user`. A halt ends the command: the message goes to standard error and the result is 1.
// Other errors also print and give 1. Otherwise the result of `body`.
int run_batch(const std::string& url, const std::function<int(platform::Session&)>& body,
              const std::string& user = "batch");

// The body of a command on one table of the exchange (import, export): `table` is what the
// command found for `code`, null when it does not offer that table, which ends the command with
// "qxev: no se puede VERB la tabla CODE; se OFFERED_VERB: OFFERED" and 1; otherwise `body` runs
// in a batch session and a non-zero result ends the command with it.
void run_on_table(const platform::db::Table* table, const std::string& code, const char* verb,
                  const char* offered_verb, const std::vector<std::string>& offered,
                  const std::string& url, const std::function<int(platform::Session&)>& body);

// Subcommands, each in its own file.
void add_db_commands(CLI::App& app);    // db init
void add_demo_command(CLI::App& app);   // demo
void add_user_commands(CLI::App& app);  // user add|passwd|grant
void add_var_commands(CLI::App& app);   // var get|set
void add_serve_command(CLI::App& app);  // serve
void add_calc_command(CLI::App& app);   // calc
void add_import_command(CLI::App& app);  // import
void add_export_command(CLI::App& app);  // export
void add_report_command(CLI::App& app);  // report

}  // namespace host
