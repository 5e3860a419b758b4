#pragma once
#include <chrono>
#include <memory>

#include "platform/db/dialect.h"

namespace platform::db {
// `busy_timeout`: how long a statement waits for another connection's lock.
std::unique_ptr<Dialect> make_sqlite_dialect(std::chrono::milliseconds busy_timeout);
std::unique_ptr<Dialect> make_postgresql_dialect();

// Bulk rows of each back end (row_sinks_*.cpp).
std::unique_ptr<RowSink> sqlite_row_loader(soci::session& sql, const TempTable& t);
std::unique_ptr<RowSink> sqlite_keyed_updater(soci::session& sql, const Table& t,
                                              const std::vector<const Column*>& key,
                                              const std::vector<const Column*>& set);
std::unique_ptr<RowSink> postgresql_row_loader(soci::session& sql, const TempTable& t);
std::unique_ptr<RowSink> postgresql_keyed_updater(const Dialect& dialect, soci::session& sql,
                                                  const Table& t,
                                                  const std::vector<const Column*>& key,
                                                  const std::vector<const Column*>& set);
std::unique_ptr<RowSource> sqlite_row_source(soci::session& sql, const std::string& text);
std::unique_ptr<RowSource> postgresql_row_source(soci::session& sql, const std::string& text);

// The SQL text of a key's column list: "A, B, C".
std::string column_list(const std::vector<std::string>& columns);
}  // namespace platform::db
