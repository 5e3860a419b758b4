// Schema versions. A new database gets the dictionary's schema as it is now, whole, and the
// latest version. An older one runs the steps of `kUpgrades` after its version, each once, all
// in one transaction: a later version appends its step there and changes the dictionary to
// match, so that both roads end in the same schema.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/statement.h"
#include "suite/dictionary/dictionary.h"

namespace suite {

using platform::db::Database;
using platform::db::Query;

namespace {

void create_functions(Database& db) {
  if (db.backend() != platform::db::Backend::PostgreSQL) return;  // SQLite: per connection
  // The same upper-casing as the program's: ASCII and the Latin letters of Spanish texts.
  Query(db,
        "CREATE OR REPLACE FUNCTION qx_upper(t text) RETURNS text LANGUAGE sql IMMUTABLE "
        "PARALLEL SAFE AS $$ SELECT translate(upper(t COLLATE \"C\"), "
        "'àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ', 'ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ') $$")
      .execute();
}

void create_tables(Database& db) {
  for (const auto& t : dictionary().tables()) {
    for (const auto& s : db.dialect().create_table(*t)) Query(db, s).execute();
    for (const auto& k : t->keys)
      if (!k.primary) Query(db, db.dialect().create_index(*t, k)).execute();
  }
}

void add_column(Database& db, const std::string& table, const std::string& column) {
  const platform::db::Table& t = dictionary().table(table);
  for (const auto& c : t.columns)
    if (c.name == column) {
      // Names from the dictionary, never from input.
      Query(db, "ALTER TABLE " + t.code + " ADD COLUMN " + c.name + " " + db.dialect().column_type(c))
          .execute();
      return;
    }
  throw std::logic_error("migration names a column the dictionary lacks: " + table + "." + column);
}

void create_table(Database& db, const std::string& table) {
  const platform::db::Table& t = dictionary().table(table);
  for (const auto& s : db.dialect().create_table(t)) Query(db, s).execute();
  for (const auto& k : t.keys)
    if (!k.primary) Query(db, db.dialect().create_index(t, k)).execute();
}

// Every index the dictionary declares that the database does not have yet.
void create_missing_indexes(Database& db) {
  for (const auto& t : dictionary().tables())
    for (const auto& k : t->keys)
      if (!k.primary) Query(db, db.dialect().create_index(*t, k)).execute();
}

// Step v takes a database from version v to v + 1.
const std::vector<std::function<void(Database&)>> kUpgrades = {
    // 0 -> 1: the first schema (only ever run as part of a new database's whole schema).
    [](Database& db) {
      create_functions(db);
      create_tables(db);
    },
    // 1 -> 2: the companies, and the company of each user.
    [](Database& db) {
      create_table(db, "CIA");
      add_column(db, "USR", "COMPANIA");
    },
    // 2 -> 3: the master tables' orders by name or description, which their lookups offer.
    [](Database& db) { create_missing_indexes(db); },
};

}  // namespace

int schema_version() { return static_cast<int>(kUpgrades.size()); }

int installed_version(Database& db) {
  int version = 0;
  Query(db, "CREATE TABLE IF NOT EXISTS QXSCHEMA (VERSION INTEGER NOT NULL)").execute();
  Query(db, "SELECT VERSION FROM QXSCHEMA").each([&](const soci::row& r) {
    version = static_cast<int>(platform::db::row_number(r, 0));
    return false;
  });
  return version;
}

int migrate(Database& db) {
  platform::db::Transaction tx(db);
  if (db.backend() == platform::db::Backend::PostgreSQL)
    Query(db, "SELECT pg_advisory_xact_lock(7734001)").execute();
  int before = installed_version(db);
  if (before == 0) {
    kUpgrades.front()(db);
  } else {
    for (int v = before; v < schema_version(); ++v) kUpgrades[static_cast<size_t>(v)](db);
  }
  if (before == 0)
    Query(db, "INSERT INTO QXSCHEMA (VERSION) VALUES (?)").bind(schema_version()).execute();
  else if (before < schema_version())
    Query(db, "UPDATE QXSCHEMA SET VERSION = ?").bind(schema_version()).execute();
  tx.commit();
  return before;
}

}  // namespace suite
