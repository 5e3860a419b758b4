/*
 * Builds the SQL and classifies the errors that back ends share unless a dialect overrides them.
 * The text builders only return a statement, while create_temp_table runs its own on the given
 * session. Names are pasted in unquoted, so they must already be valid SQL identifiers.
 */
#include "platform/db/dialect.h"

#include <soci/soci.h>

#include "platform/db/dialects.h"

namespace platform::db {

std::string column_list(const std::vector<std::string>& columns) {
  std::string s;
  for (const auto& c : columns) s += (s.empty() ? "" : ", ") + c;
  return s;
}

std::string Dialect::create_index(const Table& t, const Key& k) const {
  return std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + k.name +
         " ON " + t.code + " (" + column_list(k.columns) + ")";
}

// Columns {a, b} give "SET a = c.a, b = c.b"; an empty list would leave SET without assignments.
// `where` and `match` are joined bare, so a top-level OR in either needs its own parentheses.
std::string Dialect::update_from(const std::string& table, const std::vector<std::string>& columns,
                                 const std::string& source, const std::string& match,
                                 const std::string& where) const {
  std::string sets;
  for (const auto& c : columns) sets += (sets.empty() ? "" : ", ") + c + " = c." + c;
  return "UPDATE " + table + " SET " + sets + " FROM " + source + " c WHERE " + where + " AND " +
         match;
}

void Dialect::create_temp_table(soci::session& sql, const TempTable& t) const {
  std::string s = "CREATE TEMPORARY TABLE " + t.name + " (";
  std::vector<std::string> key;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    s += (i ? ", " : "") + t.columns[i]->name + " " + column_type(*t.columns[i]);
    // The key is the leading columns: key_columns = 2 takes columns 0 and 1, and 0 creates no
    // primary key.
    if (i < t.key_columns) key.push_back(t.columns[i]->name);
  }
  if (!key.empty()) s += ", PRIMARY KEY (" + column_list(key) + ")";
  s += ")";
  // The drop must run first, because this CREATE has no IF NOT EXISTS and fails on a leftover
  // table.
  for (const std::string& text : {"DROP TABLE IF EXISTS " + t.name, s}) {
    soci::statement st(sql);
    st.alloc();
    st.prepare(text);
    st.define_and_bind();
    st.execute(true);
  }
}

void Dialect::begin(soci::session& sql) const { sql.begin(); }

Refusal Dialect::refusal(const soci::soci_error& e) const {
  return is_duplicate(e) ? Refusal::Duplicate : Refusal::Other;
}

std::string Dialect::source_text(const soci::soci_error& e) const { return e.get_error_message(); }

}  // namespace platform::db
