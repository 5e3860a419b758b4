/*
 * Keeps the table QXWEBSES, through which servers and commands share which sessions are live, and
 * digests a user's access so that a change shows as a different string. A row starts with the
 * current time in VISTO, is renewed by refresh_session_list, and counts as live while that time is
 * recent. Deleting a user's rows is the signal to end the sessions: listed_sessions no longer
 * returns their ids.
 */
#include "host/web/session_registry.h"

#include <sodium.h>

#include "platform/db/database.h"
#include "platform/db/statement.h"

namespace host::web {

using platform::db::Query;

namespace {

// The separators keep the fields apart: hash H, active 1, admin 0 is digested as "H|1|0". The 16
// bytes become 32 hex digits and a terminator.
std::string stamp(const std::string& hash, long active, long admin) {
  std::string text = hash + "|" + std::to_string(active) + "|" + std::to_string(admin);
  unsigned char h[16];
  // No key is used, so equal access gives an equal stamp in every process.
  crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                     nullptr, 0);
  char hex[2 * sizeof h + 1];
  sodium_bin2hex(hex, sizeof hex, h, sizeof h);
  // The text holds the password hash, so it is wiped before its memory is released.
  sodium_memzero(text.data(), text.size());
  return hex;
}

}  // namespace

// Wall-clock time, because the value is stored and compared by other processes; a steady clock has
// no shared epoch.
long long epoch_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void create_session_list(platform::db::Database& db) {
  Query(db,
        "CREATE TABLE IF NOT EXISTS QXWEBSES (ID VARCHAR(32) NOT NULL PRIMARY KEY, "
        "USUARIO VARCHAR(20) NOT NULL, SERVIDOR VARCHAR(32) NOT NULL, VISTO BIGINT NOT NULL)")
      .execute();
}

void list_session(platform::db::Database& db, const std::string& id, const std::string& user,
                  const std::string& server) {
  Query(db, "INSERT INTO QXWEBSES (ID, USUARIO, SERVIDOR, VISTO) VALUES (?, ?, ?, ?)")
      .bind(id)
      .bind(user)
      .bind(server)
      .bind(epoch_seconds())
      .execute();
}

void unlist_session(platform::db::Database& db, const std::string& id) {
  Query(db, "DELETE FROM QXWEBSES WHERE ID = ?").bind(id).execute();
}

std::set<std::string> listed_sessions(platform::db::Database& db, const std::string& server) {
  std::set<std::string> ids;
  Query(db, "SELECT ID FROM QXWEBSES WHERE SERVIDOR = ?").bind(server).each([&](const soci::row& r) {
    ids.insert(platform::db::row_text(r, 0));
    return true;
  });
  return ids;
}

void refresh_session_list(platform::db::Database& db, const std::string& server) {
  long long now = epoch_seconds();
  Query(db, "UPDATE QXWEBSES SET VISTO = ? WHERE SERVIDOR = ?").bind(now).bind(server).execute();
  // The update runs first, so a server's own rows are never dropped here. Other rows stop counting
  // as live after 180 seconds but stay for a day, so a server that stalled for minutes can renew
  // them.
  Query(db, "DELETE FROM QXWEBSES WHERE VISTO < ?").bind(now - 24 * 3600).execute();
}

// The count must come before the delete, and one transaction holds both. Rows seen 10 and 500
// seconds ago return 1, yet both are deleted.
long end_listed_sessions(platform::db::Database& db, const std::string& user) {
  platform::db::Transaction tx(db);
  long live = 0;
  Query(db, "SELECT COUNT(*) FROM QXWEBSES WHERE USUARIO = ? AND VISTO >= ?")
      .bind(user)
      .bind(epoch_seconds() - kListFresh.count())
      .each([&](const soci::row& r) {
        live = static_cast<long>(platform::db::row_number(r, 0));
        return false;
      });
  Query(db, "DELETE FROM QXWEBSES WHERE USUARIO = ?").bind(user).execute();
  tx.commit();
  return live;
}

std::string access_stamp(platform::db::Database& db, const std::string& user) {
  auto all = access_stamps(db, {user});
  auto it = all.find(user);
  return it == all.end() ? "" : it->second;
}

std::map<std::string, std::string> access_stamps(platform::db::Database& db,
                                                 const std::vector<std::string>& users) {
  std::map<std::string, std::string> stamps;
  // An empty list would build "IN ()", which many databases reject.
  if (users.empty()) return stamps;
  std::string marks;
  // Three users give "?, ?, ?"; the codes themselves are bound, never pasted into the SQL.
  for (size_t i = 0; i < users.size(); ++i) marks += i ? ", ?" : "?";
  Query q(db, "SELECT USUARIO, CLAVE, ACTIVO, ESADMIN FROM USR WHERE USUARIO IN (" + marks + ")");
  for (const auto& u : users) q.bind(u);
  q.each([&](const soci::row& r) {
    std::string hash = platform::db::row_text(r, 1);
    stamps[platform::db::row_text(r, 0)] =
        stamp(hash, static_cast<long>(platform::db::row_number(r, 2)),
              static_cast<long>(platform::db::row_number(r, 3)));
    sodium_memzero(hash.data(), hash.size());
    return true;
  });
  return stamps;
}

}  // namespace host::web
