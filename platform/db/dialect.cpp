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

std::string Dialect::source_text(const soci::soci_error& e) const { return e.get_error_message(); }

}  // namespace platform::db
