/*
 * Keeps the companies in table CIA and works out which one a user belongs to. Codes go through
 * user_code both when stored and when looked up, so the two sides compare in the same form.
 * Statements run through the guard helpers on the session's database.
 */
#include "suite/framework/companies.h"

#include <stdexcept>

#include "platform/db/statement.h"
#include "platform/text/text.h"
#include "suite/framework/statement_guard.h"

namespace suite {

using platform::db::Query;

namespace {

// Takes a single row; the result stays empty when the query finds none.
std::optional<Company> first_company(Query& q) {
  std::optional<Company> found;
  detail::run_or_halt(q, [&](Query& query) {
    query.each([&](const soci::row& r) {
      found = Company{platform::db::row_text(r, 0), platform::db::row_text(r, 1)};
      return false;
    });
  });
  return found;
}

}  // namespace

// The checks come before the transaction opens, so a bad code or name touches no row.
void set_company(const Company& company, bool principal) {
  const std::string code = user_code(company.code);
  const std::string name(platform::text::clip(company.name));
  if (code.empty()) throw std::invalid_argument("el código de la compañía no puede estar en blanco");
  if (platform::text::length(code) > 20)
    throw std::invalid_argument("el código de la compañía admite hasta 20 caracteres: " + code);
  if (platform::text::length(name) > 60)
    throw std::invalid_argument("el nombre de la compañía admite hasta 60 caracteres: " + name);
  auto& db = detail::session_database();
  platform::db::Transaction tx(db);
  // Takes the mark off the other companies in the same transaction that sets it below, so a
  // failure between the two does not leave CIA without a principal company.
  if (principal) {
    Query clear(db, "UPDATE CIA SET PRINCIPAL = 0 WHERE PRINCIPAL <> 0 AND COMPANIA <> ?");
    clear.bind(code);
    detail::execute_or_halt(clear);
  }
  // Adds the company or renames it. An update with principal false keeps a mark already there; the
  // mark moves only when another company is made principal.
  Query q(db,
          "INSERT INTO CIA (COMPANIA, NOMBRE, PRINCIPAL) VALUES (?, ?, ?) ON CONFLICT (COMPANIA) "
          "DO UPDATE SET NOMBRE = excluded.NOMBRE, PRINCIPAL = CASE WHEN excluded.PRINCIPAL <> 0 "
          "THEN 1 ELSE CIA.PRINCIPAL END");
  q.bind(code).bind(name).bind(principal ? 1 : 0);
  detail::execute_or_halt(q);
  tx.commit();
}

std::optional<Company> find_company(const std::string& code) {
  Query q(detail::session_database(), "SELECT COMPANIA, NOMBRE FROM CIA WHERE COMPANIA = ?");
  q.bind(user_code(code));
  return first_company(q);
}

std::optional<Company> database_company() {
  Query q(detail::session_database(),
          "SELECT COMPANIA, NOMBRE FROM CIA WHERE PRINCIPAL <> 0 ORDER BY COMPANIA LIMIT 1");
  return first_company(q);
}

// Tries the user's own code first, then the principal company, and returns a blank Company when
// neither exists.
Company user_company(const User& user) {
  const std::string own = user_code(user.company);
  if (!own.empty()) {
    if (auto c = find_company(own)) return *c;
    // A code that CIA does not know is still the user's company; it only has no name.
    return Company{own, ""};
  }
  if (auto c = database_company()) return *c;
  return {};
}

}  // namespace suite
