#include "host/web/session_globals.h"

#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "suite/framework/companies.h"
#include "suite/globals/globals.h"

namespace host::web {

Company session_company(const suite::User& user, const Company& settings) {
  const std::string code(platform::text::clip(settings.code));
  const std::string name(platform::text::clip(settings.name));
  Company out;
  if (!code.empty()) {
    out.code = code;
    if (auto c = suite::find_company(code)) out.name = c->name;
  } else {
    suite::Company c = suite::user_company(user);
    out = {c.code, c.name};
  }
  if (!name.empty()) out.name = name;
  return out;
}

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
