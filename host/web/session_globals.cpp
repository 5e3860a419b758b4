#include "host/web/session_globals.h"

#include "platform/text/dates.h"
#include "suite/globals/globals.h"

namespace host::web {

void enter_session_globals(const suite::User& user, const Company& company) {
  auto& k = suite::ktb();
  k.USUARIO = user.code;
  k.GRUPO = user.group;
  k.ESADMIN = user.admin;
  auto& g = suite::glo();
  g.USUARIO = user.code;
  // Non-blank is what lets the module's selectors show every evaluator's employees: a user who
  // does not administer the framework gets a blank, never a "0" that would count as set.
  g.ESADMIN = std::string(user.admin ? 1 : 0, '1');
  g.CIAUSR = company.code;
  g.COMPANIA = company.code;
  g.EMPRESA = company.name;
  g.FECHA = platform::text::today();
  g.HORA = platform::text::now_hundredths();
}

}  // namespace host::web
