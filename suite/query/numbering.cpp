#include "suite/query/numbering.h"

#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/statement_guard.h"
#include "suite/globals/globals.h"

namespace suite {

using platform::db::Query;

long OGENCNS() {
  const platform::db::Table& cns = table("CNS");
  std::string key = platform::text::cut(glo().MODULO, cns.column("MODULO").width);
  auto& db = detail::session_database();
  platform::db::Record& rec = platform::db::buffer(cns);
  rec.clear();
  // The increment is the first write of the transaction and locks the key's row until the
  // commit: a second session waits for it and then increments the committed value. Starting
  // with a write also keeps SQLite from having to upgrade an older read snapshot.
  platform::db::Transaction tx(db);
  Query create(db,
               "INSERT INTO CNS (MODULO, NUMERO) VALUES (?, 0) ON CONFLICT (MODULO) DO NOTHING");
  create.bind(key);
  detail::execute_or_halt(create);
  Query increment(db, "UPDATE CNS SET NUMERO = NUMERO + 1 WHERE MODULO = ?");
  increment.bind(key);
  detail::execute_or_halt(increment);
  Query read(db, "SELECT " + platform::db::select_list(cns) + " FROM CNS WHERE MODULO = ?");
  read.bind(key);
  detail::run_or_halt(read, [&](Query& q) {
    q.each([&](const soci::row& r) {
      platform::db::load_record(rec, r);
      return false;
    });
  });
  try {
    tx.commit();
  } catch (const soci::soci_error& e) {
    platform::db::halt_rejected_without_statement(platform::db::refusal_error_text(e),
                                                  platform::db::refusal_source_text(db, e));
  }
  platform::db::file(cns).remember_read();
  return static_cast<long>(rec.integer("NUMERO"));
}

}  // namespace suite
