#pragma once
// The framework's and the query services' own statements: a statement that the database
// rejects halts the host session, as every statement of the suite does.
#include <soci/soci.h>

#include <stdexcept>
#include <utility>

#include "platform/db/rejected.h"
#include "platform/db/statement.h"
#include "platform/session/session.h"

namespace suite::detail {

// Runs `work(query)`; a refusal halts the session with the statement and the data source's
// text.
template <class Work>
decltype(auto) run_or_halt(platform::db::Query& query, Work&& work) {
  try {
    return std::forward<Work>(work)(query);
  } catch (const soci::soci_error& e) {
    platform::db::halt_rejected(platform::db::refusal_error_text(e), query.text(),
                                platform::db::refusal_source_text(query.database(), e));
  }
}

// Runs a statement that returns no rows; returns the number of rows it changed.
inline long execute_or_halt(platform::db::Query& query) {
  return run_or_halt(query, [](platform::db::Query& q) { return q.execute(); });
}

// The database of the calling thread's host session.
inline platform::db::Database& session_database() {
  platform::Session* s = platform::Session::current();
  if (!s) throw std::logic_error("framework service used outside a host session");
  return s->database();
}

}  // namespace suite::detail
