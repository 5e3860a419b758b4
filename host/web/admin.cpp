#include "host/web/admin.h"

#include "host/web/tokens.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"
#include "suite/framework/companies.h"
#include "suite/framework/users.h"

namespace host::web {

std::optional<std::string> create_first_administrator() {
  platform::Session* session = platform::Session::current();
  if (!session) throw std::logic_error("first administrator made outside a host session");
  // The demo company brings ordinary users but no administrator, so what decides is whether
  // anybody can administer the system yet, not whether the table is empty.
  double administrators = 0;
  platform::db::Query(session->database(), "SELECT COUNT(*) FROM USR WHERE ESADMIN <> 0")
      .each([&](const soci::row& r) {
        administrators = platform::db::row_number(r, 0);
        return false;
      });
  if (administrators > 0) return std::nullopt;
  // Another server starting on the same database at the same moment may win the insert; then
  // it, not this one, shows the password.
  // The administrator works for the database's company (the demo's, after qxev demo).
  std::string company;
  if (auto c = suite::database_company()) company = c->code;
  if (!suite::add_user({kFirstAdministrator, "Administrador", "", true, true, company}))
    return std::nullopt;
  std::string password = random_password(20);
  suite::set_password(kFirstAdministrator, password);
  return password;
}

}  // namespace host::web
