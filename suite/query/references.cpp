/*
 * Looks up a DTR row by attribute and returns its code, leaving the row in the thread's record
 * buffer as a second result.
 */
#include "suite/query/references.h"

#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "suite/framework/statement_guard.h"

namespace suite {

using platform::db::Query;

std::string VERDTR(const std::string& attribute) {
  const platform::db::Table& dtr = table("DTR");
  platform::db::Record& rec = platform::db::buffer(dtr);
  // Cleared before any early return, so a blank or unknown attribute cannot leave the previous
  // definition behind.
  rec.clear();
  std::string name(platform::text::clip(attribute));
  if (name.empty()) return {};
  Query q(detail::session_database(),
          "SELECT " + platform::db::select_list(dtr) + " FROM DTR WHERE ATRIBUTO = ?");
  q.bind(name);
  bool found = false;
  detail::run_or_halt(q, [&](Query& query) {
    query.each([&](const soci::row& r) {
      platform::db::load_record(rec, r);
      found = true;
      return false;
    });
  });
  if (!found) return {};
  platform::db::file(dtr).remember_read();
  return std::string(rec.text("CODIGO"));
}

}  // namespace suite
