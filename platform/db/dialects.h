#pragma once
#include <memory>

#include "platform/db/dialect.h"

namespace platform::db {
std::unique_ptr<Dialect> make_sqlite_dialect();
std::unique_ptr<Dialect> make_postgresql_dialect();

// The SQL text of a key's column list: "A, B, C".
std::string column_list(const std::vector<std::string>& columns);
}  // namespace platform::db
