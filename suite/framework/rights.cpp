/*
 * Decides whether a user may run a procedure and stores the rights behind that answer. O_VERIFI
 * reads the user, then at most two rows of DER, and leaves the result in the session's KTB flags,
 * while grant_rights writes those rows. Both pass their codes through code_of, so a right is
 * looked up under the same spelling it was stored with.
 */
#include "suite/framework/rights.h"

#include <optional>
#include <stdexcept>

#include "platform/db/statement.h"
#include "platform/text/text.h"
#include "suite/framework/statement_guard.h"
#include "suite/framework/users.h"
#include "suite/globals/globals.h"

namespace suite {

using platform::db::Query;

namespace {

std::string code_of(std::string_view s) { return platform::text::upper(platform::text::clip(s)); }

unsigned char flag(double v) { return v != 0 ? 1 : 0; }

std::optional<Rights> stored_rights(const char* kind, const std::string& code,
                                    const std::string& application, const std::string& key) {
  // grant_rights names these four columns as its conflict key, so at most one row can match. No
  // row gives an empty optional, which O_VERIFI keeps apart from a row of four zeros.
  Query q(detail::session_database(),
          "SELECT A_ADI, A_MOD, A_BOR, A_VERONLY FROM DER "
          "WHERE TIPO = ? AND CODIGO = ? AND APLICACION = ? AND PROCESO = ?");
  q.bind(kind).bind(code).bind(application).bind(key);
  std::optional<Rights> rights;
  detail::run_or_halt(q, [&](Query& query) {
    query.each([&](const soci::row& r) {
      rights = Rights{flag(platform::db::row_number(r, 0)), flag(platform::db::row_number(r, 1)),
                      flag(platform::db::row_number(r, 2)), flag(platform::db::row_number(r, 3))};
      return false;
    });
  });
  return rights;
}

void leave(const Rights& r) {
  auto& k = ktb();
  k.A_ADI = r.add;
  k.A_MOD = r.change;
  k.A_BOR = r.remove;
  k.A_VERONLY = r.view_only;
}

void check(const std::string& what, const std::string& value, int width) {
  if (value.empty()) throw std::invalid_argument(what + " no puede estar en blanco");
  if (platform::text::length(value) > width)
    throw std::invalid_argument(what + " admite hasta " + std::to_string(width) +
                                " caracteres: " + value);
}

}  // namespace

bool O_VERIFI(const std::string& user, const std::string& application, const std::string& key) {
  // Clearing first means that a refusal, or an exception from the lookups below, cannot leave the
  // previous procedure's rights in KTB.
  leave(Rights{});
  std::optional<User> u = find_user(user);
  if (!u || !u->active) return false;
  if (u->admin) {
    leave(Rights{1, 1, 1, 1});
    return true;
  }
  std::string app = code_of(application), proc = code_of(key);
  std::optional<Rights> r = stored_rights("U", u->code, app, proc);
  // The group counts only when the user has no row at all, and the two are not merged: a user row
  // of 0,0,0,0 beats a group row of 1,1,1,0, and the call returns true with no rights.
  if (!r && !u->group.empty()) r = stored_rights("G", u->group, app, proc);
  if (!r) return false;
  leave(*r);
  return true;
}

void grant_rights(Grantee grantee, const std::string& code, const std::string& application,
                  const std::string& key, const Rights& rights) {
  // The checks see the clipped codes, so trailing blanks do not count towards the width and a code
  // of blanks alone is refused as empty.
  std::string c = code_of(code), app = code_of(application), proc = code_of(key);
  check(grantee == Grantee::User ? "El usuario" : "El grupo", c, grantee == Grantee::User ? 20 : 4);
  check("La aplicación", app, 12);
  check("La llave del procedimiento", proc, 25);
  Query q(detail::session_database(),
          "INSERT INTO DER (TIPO, CODIGO, APLICACION, PROCESO, A_ADI, A_MOD, A_BOR, A_VERONLY) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (TIPO, CODIGO, APLICACION, PROCESO) "
          "DO UPDATE SET A_ADI = excluded.A_ADI, A_MOD = excluded.A_MOD, A_BOR = excluded.A_BOR, "
          "A_VERONLY = excluded.A_VERONLY");
  q.bind(grantee == Grantee::User ? "U" : "G").bind(c).bind(app).bind(proc);
  q.bind(rights.add ? 1 : 0).bind(rights.change ? 1 : 0).bind(rights.remove ? 1 : 0);
  q.bind(rights.view_only ? 1 : 0);
  detail::execute_or_halt(q);
}

}  // namespace suite
