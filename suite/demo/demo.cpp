/*
 * Fills an empty database with the demo company in one transaction and counts the rows by table.
 * fill checks its arguments and the session, takes a lock on PostgreSQL, looks for employees and
 * then runs the writers, with the evaluation last because it is optional. The session's globals
 * are set after the commit, so a failed fill leaves them alone.
 */
#include "suite/demo/demo.h"

#include <stdexcept>

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "suite/demo/catalogue.h"
#include "suite/demo/parts.h"
#include "suite/framework/companies.h"
#include "suite/globals/globals.h"

namespace suite::demo {

using platform::db::Database;

// Adding to a table already listed raises its count, so the evaluation's rows merge with those of
// the company.
void Summary::add(const std::string& table, long count) {
  for (auto& [t, n] : rows)
    if (t == table) {
      n += count;
      return;
    }
  rows.emplace_back(table, count);
}

long Summary::total() const {
  long n = 0;
  for (const auto& [t, c] : rows) n += c;
  return n;
}

// A table that was not written gives 0.
long Summary::of(const std::string& table) const {
  for (const auto& [t, c] : rows)
    if (t == table) return c;
  return 0;
}

bool has_employees(Database& db) {
  bool any = false;
  platform::db::Query q(db, "SELECT EMPLEADO FROM EMP LIMIT 1");
  platform::db::each_or_halt(q, [&](const soci::row&) {
    any = true;
    return false;
  });
  return any;
}

Summary fill(Database& db, const Options& options) {
  if (options.employees < 1)
    throw std::invalid_argument("la demostración necesita al menos un empleado");
  // Later steps such as set_company and write_users are not passed `db`, so the session must be on
  // it.
  platform::Session* session = platform::Session::current();
  if (!session || &session->database() != &db)
    throw std::logic_error("demo::fill: the database must be the calling session's");

  Summary summary;
  platform::db::Transaction tx(db);
  // Two starts at once (make run in two terminals) must not both fill the same database.
  if (db.backend() == platform::db::Backend::PostgreSQL) {
    // Held until the transaction ends, so it must come before the check for employees.
    platform::db::Query lock(db, "SELECT pg_advisory_xact_lock(7734002)");
    platform::db::execute_or_halt(lock);
  }
  if (has_employees(db)) {
    if (options.if_empty) {
      summary.skipped = true;
      return summary;
    }
    throw std::runtime_error(
        "la base de datos ya tiene empleados; use una base vacía o --if-empty");
  }
  detail::write_company(db, options.seed, options.employees, summary);
  detail::write_catalogues(db, summary);
  // The first company is the database's: sessions of users without a company of their own
  // work for it.
  for (const auto& c : catalogue::companies()) set_company({c.code, c.name}, c.code == std::string(kCompany));
  // set_company does not report to the summary, so its rows are counted here.
  summary.add("CIA", static_cast<long>(catalogue::companies().size()));
  detail::write_users(summary);
  detail::write_report_settings();
  if (options.evaluation) {
    EvaluationSpec plan;
    plan.seed = options.seed;
    Summary evaluation = build_evaluation(db, plan);
    for (const auto& [t, n] : evaluation.rows) summary.add(t, n);
    // Uses the code of the evaluation just built.
    detail::write_action_plans(db, plan.code, summary);
    detail::write_additional_data(db, plan.code, summary);
  }
  tx.commit();

  // The company of the demo is the session's company.
  auto& g = glo();
  g.CIAUSR = kCompany;
  g.COMPANIA = kCompany;
  // The name comes from the first catalogue company, which must therefore be kCompany.
  g.EMPRESA = catalogue::companies().front().name;
  return summary;
}

}  // namespace suite::demo
