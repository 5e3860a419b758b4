#pragma once
// The suite's shared dictionary: the declaration of every table the suite's modules share,
// the framework's own tables, the master tables and the evaluation module's tables.
#include "platform/db/database.h"
#include "platform/db/schema.h"

namespace suite {

// Every table, declared once per process on first use.
const platform::db::Dictionary& dictionary();
// Shorthand for dictionary().table(code).
const platform::db::Table& table(const std::string& code);

// The groups of declarations, in the order tables are created (parents before children).
void declare_framework_tables(platform::db::Dictionary& d);
void declare_master_tables(platform::db::Dictionary& d);
void declare_module_tables(platform::db::Dictionary& d);

// Creates the schema on an empty database, or upgrades an older one to this version.
// Idempotent. Returns the version the database had before (0 for a new one).
int migrate(platform::db::Database& db);
int schema_version();  // the version this program writes
int installed_version(platform::db::Database& db);  // 0 when there is no schema

}  // namespace suite
