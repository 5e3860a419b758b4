/*
 * Gives commands a common way to run work against a database and turn the outcome into an exit
 * code. run_on_table turns away a null table, then passes the body to run_batch, which opens the
 * database and the session and returns an int. A non-zero int becomes a CLI::RuntimeError, which
 * CLI11 carries out to the exit code of the program.
 */
#include "host/batch.h"

#include <cstdio>
#include <iostream>

#include "platform/db/database.h"
#include "suite/exchange/tables.h"

namespace host {

std::string default_db_url() { return "sqlite3://db=qxev.db"; }

CLI::Option* add_db_option(CLI::App& command, std::string& url) {
  // Assigned before the option is added, because capture_default_str reads the bound string to
  // show the default in the help.
  url = default_db_url();
  return command.add_option("--db", url, "database URL (sqlite3://db=FILE or postgresql://...)")
      ->capture_default_str();
}

int run_batch(const std::string& url, const std::function<int(platform::Session&)>& body,
              const std::string& user) {
  // The inner try catches a halt while the session still exists; the outer one also covers a
  // database that fails to open, before there is any session.
  try {
    auto db = std::make_shared<platform::db::Database>(url);
    platform::Session session(db, user);
    platform::SessionScope scope(session);
    try {
      return body(session);
    } catch (const platform::Halt& h) {
      std::cerr << h.what() << '\n';
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "qxev: " << e.what() << '\n';
    return 1;
  }
}

void run_on_table(const platform::db::Table* table, const std::string& code, const char* verb,
                  const char* offered_verb, const std::vector<std::string>& offered,
                  const std::string& url, const std::function<int(platform::Session&)>& body) {
  if (!table) {
    std::cerr << "qxev: no se puede " << verb << " la tabla " << code << "; se " << offered_verb
              << ": " << suite::exchange::joined(offered) << '\n';
    throw CLI::RuntimeError(1);
  }
  std::fflush(stdout);
  int rc = run_batch(url, body);
  if (rc != 0) throw CLI::RuntimeError(rc);
}

}  // namespace host
