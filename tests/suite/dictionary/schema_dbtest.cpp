// The schema made from the dictionary, on the back end of the test run: migrations, the
// physical shape of every table, and a row of every table through the table access layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "platform/db/statement.h"
#include "platform/db/table.h"
#include "platform/session/errors.h"
#include "platform/text/dates.h"
#include "platform/text/text.h"
#include "suite/dictionary/dictionary.h"
#include "tests/support/testdb.h"

namespace {

using platform::db::Column;
using platform::db::Outcome;
using platform::db::Record;
using platform::db::Table;
using platform::db::Type;

// Keeps each error code it is shown, in order, so a test can compare the whole list. An exact
// match proves both which error was reported and that it was reported once.
class CollectingReporter : public platform::ErrorClass {
 public:
  std::vector<platform::ErrorCode> codes;

 protected:
  void show(const platform::ErrorStatusClass& s) override { codes.push_back(s.code); }
};

// Binds the values to the question marks in order and returns the first column of each row as
// text. A query that finds nothing gives an empty list, so comparing with a list of one string
// also checks that exactly one row exists.
std::vector<std::string> strings(platform::db::Database& db, const std::string& sql,
                                 const std::vector<std::string>& values = {}) {
  platform::db::Query q(db, sql);
  for (const auto& v : values) q.bind(v);
  std::vector<std::string> out;
  q.each([&](const soci::row& r) {
    out.push_back(platform::db::row_text(r, 0));
    return true;
  });
  return out;
}

long count_rows(platform::db::Database& db, const std::string& table) {
  // Starts at -1 so that a query that delivers no row cannot pass for an empty table, which counts
  // 0.
  long n = -1;
  // The table code comes from the dictionary, never from input.
  platform::db::Query(db, "SELECT COUNT(*) FROM " + table).each([&](const soci::row& r) {
    n = static_cast<long>(platform::db::row_number(r, 0));
    return false;
  });
  return n;
}

std::string lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which the bytes of accented letters can be where char is signed.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Joins names the way PostgreSQL prints them in its definitions: {"A", "B"} becomes "A, B". The
// blank after the comma matters, since the result is compared with catalog text character by
// character.
std::string column_list(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

TEST(Migrate, AFreshDatabaseIsMigratedOnceAndThenLeftAlone) {
  qxtest::TestDatabase tdb(false);
  EXPECT_EQ(suite::installed_version(tdb.db()), 0);
  // The result of migrate is the version it found, not the one it reached: 0 for this empty
  // database, and the current version on the second run below.
  EXPECT_EQ(suite::migrate(tdb.db()), 0);
  EXPECT_EQ(suite::installed_version(tdb.db()), suite::schema_version());
  EXPECT_EQ(suite::migrate(tdb.db()), suite::schema_version()) << "the second run found no schema";
  EXPECT_EQ(suite::installed_version(tdb.db()), suite::schema_version());
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM QXSCHEMA"), 1) << "the version is recorded once";
  for (const auto& t : suite::dictionary().tables())
    EXPECT_EQ(count_rows(tdb.db(), t->code), 0) << t->code;
}

TEST(Migrate, MigratingAgainKeepsTheData) {
  qxtest::TestDatabase tdb;
  auto& hev = platform::db::file(suite::table("HEV"));
  hev.record().clear();
  hev.record().set("CNSHEV", "EV2026");
  hev.record().set("DESCRIPCION", "Evaluación de desempeño 2026");
  ASSERT_EQ(hev.insert(), Outcome::Done);
  auto& hevm = platform::db::file(suite::table("HEVM"));
  hevm.record().clear();
  hevm.record().set("CNSHEV", "EV2026");
  hevm.record().set("EMPLEADO", "1001");
  hevm.record().set("CNSHEVM", "8400012345678");
  // 4.25 has an exact binary form, so the value read back can be compared for equality without a
  // tolerance.
  hevm.record().set("PUNTAJE", 4.25);
  ASSERT_EQ(hevm.insert(), Outcome::Done);

  EXPECT_EQ(suite::migrate(tdb.db()), suite::schema_version());

  // Emptying the buffer leaves only the key set below, so the description checked after the fetch
  // must come from the database and not from the earlier insert.
  hev.record().clear();
  hev.record().set("CNSHEV", "EV2026");
  ASSERT_EQ(hev.fetch("HEVLLAVE"), Outcome::Done);
  EXPECT_EQ(hev.record().text("DESCRIPCION"), "Evaluación de desempeño 2026");
  EXPECT_EQ(count_rows(tdb.db(), "HEVM"), 1);
  EXPECT_EQ(tdb.scalar("SELECT PUNTAJE FROM HEVM"), 4.25);
}

// A database made before users had a company: its users keep their rows and get a blank
// company, and the companies table appears.
TEST(Migrate, AVersionOneDatabaseGetsTheCompaniesAndKeepsItsUsers) {
  qxtest::TestDatabase tdb;
  auto& db = tdb.db();
  // Back to version 1 as it was written.
  platform::db::Query(db, "DROP TABLE CIA").execute();
  platform::db::Query(db, "ALTER TABLE USR DROP COLUMN COMPANIA").execute();
  // The recorded version decides where migrate starts, so it has to be set back together with the
  // schema. Indexes added by later versions are left in place here, so the upgrade also has to
  // cope with those that already exist.
  platform::db::Query(db, "UPDATE QXSCHEMA SET VERSION = 1").execute();
  platform::db::Query(db,
                      "INSERT INTO USR (USUARIO, NOMBRE, GRUPO, CLAVE, ESADMIN, ACTIVO) VALUES "
                      "('ANA', 'Ana', 'RRHH', '', 0, 1)")
      .execute();

  EXPECT_EQ(suite::migrate(db), 1);
  EXPECT_EQ(suite::installed_version(db), suite::schema_version());
  // The condition on COMPANIA matches an empty string but not NULL, so this proves that the old
  // row received a real blank and kept its name.
  EXPECT_EQ(strings(db, "SELECT NOMBRE FROM USR WHERE USUARIO = 'ANA' AND COMPANIA = ''"),
            std::vector<std::string>{"Ana"});
  EXPECT_EQ(count_rows(db, "CIA"), 0);
  platform::db::Query(db, "INSERT INTO CIA (COMPANIA, NOMBRE, PRINCIPAL) VALUES ('01', 'Sur', 1)")
      .execute();
  EXPECT_EQ(count_rows(db, "CIA"), 1);
  EXPECT_EQ(suite::migrate(db), suite::schema_version()) << "the upgrade runs once";
}

// A database of version two gets the orders by name or description of the master tables.
TEST(Migrate, AVersionTwoDatabaseGetsTheOrdersByDescription) {
  qxtest::TestDatabase tdb;
  auto& db = tdb.db();
  const bool pg = db.backend() == platform::db::Backend::PostgreSQL;
  // PostgreSQL index names are unique within a schema and unquoted names are stored in lower case,
  // so there the lower-cased index name is enough. SQLite lists indexes by table and keeps the
  // case in which they were created, so it needs the table as well.
  auto has_index = [&](const std::string& table, const std::string& index) {
    return pg ? strings(db,
                        "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                        "AND indexname = ?",
                        {lower(index)})
                        .size() == 1
              : strings(db, "SELECT name FROM pragma_index_list(?) WHERE name = ?", {table, index})
                        .size() == 1;
  };
  // Only these two are dropped. EMPLLAVE2 stays, so that the upgrade meets both absent and
  // existing indexes in one run.
  for (const char* index : {"OFILLAVE1", "WADLLAVE1"})
    platform::db::Query(db, std::string("DROP INDEX ") + index).execute();
  platform::db::Query(db, "UPDATE QXSCHEMA SET VERSION = 2").execute();
  // Confirms that the drop took effect; otherwise the checks after the upgrade would pass even if
  // migrate created nothing.
  ASSERT_FALSE(has_index("OFI", "OFILLAVE1"));

  EXPECT_EQ(suite::migrate(db), 2);
  EXPECT_TRUE(has_index("OFI", "OFILLAVE1"));
  EXPECT_TRUE(has_index("WAD", "WADLLAVE1"));
  EXPECT_TRUE(has_index("EMP", "EMPLLAVE2")) << "an index already there stays";
  EXPECT_EQ(suite::installed_version(db), suite::schema_version());
}

// Keys, foreign keys, widths, collation and the physical options, as the catalog of the back
// end reports them.
TEST(Migrate, EveryTableHasItsDeclaredShape) {
  qxtest::TestDatabase tdb;
  auto& db = tdb.db();
  for (const auto& tp : suite::dictionary().tables()) {
    const Table& t = *tp;
    SCOPED_TRACE(t.code);
    if (tdb.postgresql()) {
      const std::string rel = lower(t.code);
      // The expected list has one entry, so a table without a primary key fails here just as one
      // with the wrong columns or column order does.
      EXPECT_EQ(strings(db,
                        "SELECT pg_get_constraintdef(c.oid) FROM pg_constraint c JOIN pg_class r "
                        "ON r.oid = c.conrelid JOIN pg_namespace n ON n.oid = r.relnamespace "
                        "WHERE n.nspname = current_schema() AND r.relname = ? AND c.contype = 'p'",
                        {rel}),
                std::vector<std::string>{"PRIMARY KEY (" + lower(column_list(t.primary().columns)) +
                                         ")"});
      for (const auto& k : t.keys) {
        if (k.primary) continue;
        std::vector<std::string> def =
            strings(db,
                    "SELECT pg_get_indexdef(c.oid) FROM pg_class c JOIN pg_namespace n ON "
                    "n.oid = c.relnamespace WHERE n.nspname = current_schema() AND c.relname = ?",
                    {lower(k.name)});
        ASSERT_EQ(def.size(), 1u) << k.name;
        // The definition reads "CREATE UNIQUE INDEX name ON schema.table USING btree (columns)".
        // Its start and end are compared separately because the schema name between them depends
        // on the connection.
        const std::string head = std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX " +
                                 lower(k.name) + " ON ";
        const std::string tail = "." + rel + " USING btree (" + lower(column_list(k.columns)) + ")";
        EXPECT_EQ(def[0].substr(0, head.size()), head) << def[0];
        // The size test comes first because the subtraction is unsigned: a definition shorter than
        // the tail would wrap round to a huge position and make compare throw.
        EXPECT_TRUE(def[0].size() > tail.size() &&
                    def[0].compare(def[0].size() - tail.size(), tail.size(), tail) == 0)
            << def[0];
      }
      std::vector<std::string> fks;
      for (const auto& r : t.parents)
        fks.push_back("FOREIGN KEY (" + lower(column_list(r.child_columns)) + ") REFERENCES " +
                      lower(r.parent) + "(" + lower(column_list(r.parent_columns)) + ")" +
                      (r.on_delete == platform::db::OnDelete::Cascade ? " ON DELETE CASCADE" : ""));
      // Reads all foreign keys of the table, so an undeclared one fails as surely as a lacking
      // one. Both lists are sorted because the query promises no order. PostgreSQL prints no
      // delete clause for the default action, hence the empty string above.
      std::vector<std::string> found = strings(
          db,
          "SELECT pg_get_constraintdef(c.oid) FROM pg_constraint c JOIN pg_class r ON r.oid = "
          "c.conrelid JOIN pg_namespace n ON n.oid = r.relnamespace WHERE n.nspname = "
          "current_schema() AND r.relname = ? AND c.contype = 'f'",
          {rel});
      std::sort(fks.begin(), fks.end());
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, fks);
      for (const auto& c : t.columns) {
        if (c.type != Type::Text) continue;
        // Width and collation are joined into one string because strings() reads only the first
        // column: a width of 20 must give "20 C". Collation C compares bytes, which keeps sorting
        // independent of the server's locale.
        EXPECT_EQ(strings(db,
                          "SELECT CAST(character_maximum_length AS text) || ' ' || collation_name "
                          "FROM information_schema.columns WHERE table_schema = current_schema() "
                          "AND table_name = ? AND column_name = ?",
                          {rel, lower(c.name)}),
                  std::vector<std::string>{std::to_string(c.width) + " C"})
            << c.name;
      }
      std::vector<std::string> options =
          strings(db,
                  "SELECT COALESCE(array_to_string(c.reloptions, ','), '') FROM pg_class c JOIN "
                  "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND "
                  "c.relname = ?",
                  {rel});
      ASSERT_EQ(options.size(), 1u);
      // A table with no storage options has NULL in reloptions, which the query turns into an
      // empty string. A fill factor of 90 must appear as "fillfactor=90", while 100 is the default
      // and must not be listed.
      EXPECT_EQ(options[0],
                t.fill_factor < 100 ? "fillfactor=" + std::to_string(t.fill_factor) : "");
    } else {
      EXPECT_EQ(column_list(strings(db,
                                    "SELECT name FROM pragma_table_info(?) WHERE pk > 0 "
                                    "ORDER BY pk",
                                    {t.code})),
                column_list(t.primary().columns));
      for (const auto& k : t.keys) {
        if (k.primary) continue;
        EXPECT_EQ(
            strings(db, "SELECT CAST(\"unique\" AS TEXT) FROM pragma_index_list(?) WHERE name = ?",
                    {t.code, k.name}),
            std::vector<std::string>{k.unique ? "1" : "0"})
            << k.name;
        EXPECT_EQ(column_list(strings(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno",
                                      {k.name})),
                  column_list(k.columns))
            << k.name;
      }
      std::vector<std::string> fks;
      // SQLite reports one row per pair of columns, so a relation over two columns yields two
      // strings here, where the PostgreSQL branch builds one. SQLite also spells out NO ACTION.
      for (const auto& r : t.parents)
        for (size_t i = 0; i < r.child_columns.size(); ++i)
          fks.push_back(r.parent + " " + r.child_columns[i] + "=" + r.parent_columns[i] + " " +
                        (r.on_delete == platform::db::OnDelete::Cascade ? "CASCADE" : "NO ACTION"));
      std::vector<std::string> found =
          strings(db,
                  "SELECT \"table\" || ' ' || \"from\" || '=' || \"to\" || ' ' || on_delete FROM "
                  "pragma_foreign_key_list(?)",
                  {t.code});
      std::sort(fks.begin(), fks.end());
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, fks);
      std::vector<std::string> sql =
          strings(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {t.code});
      ASSERT_EQ(sql.size(), 1u);
      // SQLite keeps the text of the CREATE statement, so the option is looked up there. The
      // comparison works both ways: a table that does not declare the option must not have it.
      EXPECT_EQ(sql[0].find("WITHOUT ROWID") != std::string::npos, t.without_rowid);
    }
  }
}

// Full-width text with Spanish letters (two bytes each in UTF-8) and no blank, so that nothing
// is clipped: a value that comes back whole proves that the column holds its width.
std::string full_width(int width, int seed) {
  static const char* const letters[] = {"Ñ", "á", "é", "í", "ó", "ú", "ü", "ç", "Á", "É",
                                        "Í", "Ó", "Ú", "Ü", "ñ", "a", "z", "0", "9", "-"};
  const int n = static_cast<int>(std::size(letters));
  std::string s;
  // The width counts letters, not bytes. Width 3 with seed 18 takes entries 18, 19 and 0, giving
  // "9-Ñ": three letters in four bytes.
  for (int i = 0; i < width; ++i) s += letters[(i + seed) % n];
  return s;
}

// A value in every column: the first variant at the upper ends of the types, the second at
// the lower ends.
void fill(Record& r, int variant) {
  const Table& t = r.table();
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const Column& c = t.columns[i];
    const int at = static_cast<int>(i);
    // Makes neighbouring columns of one type differ, so that swapped columns are noticed. The
    // remainder keeps it between 0 and 49, so even a Byte stays in range: 206 to 255 in the first
    // variant, 1 to 50 in the second.
    const double k = static_cast<double>(i % 50);
    switch (c.type) {
      case Type::Text:
      case Type::Memo:
        // The second variant shifts the start by 7 of the 20 letters, so each text differs from
        // its first variant at every position. Column 3 starts at entry 3, then at entry 10.
        r.set(at, std::string_view(full_width(c.width, variant * 7 + at)));
        break;
      case Type::Real:
        r.set(at, variant == 0 ? 98765.4321 + k : -0.01 * (k + 1));
        break;
      case Type::Long:
        r.set(at, variant == 0 ? 2147483647.0 - k : -2147483648.0 + k);
        break;
      case Type::Short:
        r.set(at, variant == 0 ? 32767.0 - k : -32768.0 + k);
        break;
      case Type::Byte:
        r.set(at, variant == 0 ? 255.0 - k : 1.0 + k);
        break;
      case Type::Date:
        r.set(at, static_cast<double>(variant == 0 ? platform::text::day_number(2024, 2, 29)
                                                   : platform::text::day_number(1801, 1, 1)));
        break;
      case Type::Time:
        r.set(at, variant == 0 ? 8639999.0 : 1.0);
        break;
    }
  }
}

// GoogleTest expands the parameters before it runs any test, so this may use only the dictionary
// and no open database.
std::vector<std::string> table_codes() {
  std::vector<std::string> codes;
  for (const auto& t : suite::dictionary().tables()) codes.push_back(t->code);
  return codes;
}

class EveryTable : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    for (const auto& t : suite::dictionary().tables()) t->attach_reporter(&reporter);
  }
  // The tables belong to the shared dictionary and outlive the fixture, so they must let go of the
  // reporter before it is destroyed with the test.
  void TearDown() override {
    for (const auto& t : suite::dictionary().tables()) t->attach_reporter(nullptr);
  }

  // Inserts the row of `t` after the rows of its parents, taking the related columns from
  // the parents' rows; returns the row as inserted.
  Record insert_with_parents(const Table& t) {
    // A table can be reached through several relations, and a second insert of its row would be a
    // duplicate key. A table is entered only after its parents are done, so the recursion relies
    // on relations without cycles.
    if (auto it = inserted.find(t.code); it != inserted.end()) return it->second;
    Record& r = platform::db::buffer(t);
    r.clear();
    fill(r, 0);
    for (const auto& rel : t.parents) {
      // The parent is a copy, and filling it touches only the parent's own buffer, so the
      // half-built row in r survives the recursion. Its related columns then replace the generated
      // values, which would match no parent row.
      Record parent = insert_with_parents(suite::table(rel.parent));
      for (size_t i = 0; i < rel.child_columns.size(); ++i) {
        int from = parent.index(rel.parent_columns[i]);
        int to = r.index(rel.child_columns[i]);
        if (parent.is_text(from))
          r.set(to, parent.text(from));
        else
          r.set(to, parent.real(from));
      }
    }
    // EXPECT is used because ASSERT cannot leave a function that returns a value. The caller
    // checks the reporter right after and stops there if an insert reported an error.
    EXPECT_EQ(platform::db::file(t).insert(), Outcome::Done) << t.code;
    inserted.emplace(t.code, r);
    return r;
  }

  qxtest::TestDatabase tdb;
  CollectingReporter reporter;
  std::map<std::string, Record> inserted;
};

TEST_P(EveryTable, ARowWithEveryColumnGoesThroughTheTableLayer) {
  const Table& t = suite::table(GetParam());
  auto& file = platform::db::file(t);
  Record& r = file.record();
  // Has to be a copy: r is the live buffer that insert, fetch and update work on, and it is
  // overwritten several times below.
  const Record first = insert_with_parents(t);
  ASSERT_TRUE(reporter.codes.empty()) << "an insert was refused";

  // A second insert of the same primary key.
  r = first;
  EXPECT_EQ(file.insert(), Outcome::Duplicate);
  EXPECT_EQ(reporter.codes, std::vector<platform::ErrorCode>{platform::ErrorCode::DuplicateKey});
  reporter.codes.clear();

  // Fetch by primary key into a buffer that holds only the key.
  auto by_key = [&](const Record& from) {
    // Clearing first means that every other column must come from the database. The argument must
    // not be r itself, since its key would be wiped before it is copied.
    r.clear();
    for (const auto& c : t.primary().columns) {
      int i = r.index(c);
      if (r.is_text(i))
        r.set(i, from.text(i));
      else
        r.set(i, from.real(i));
    }
    return file.fetch(t.primary().name);
  };
  ASSERT_EQ(by_key(first), Outcome::Done);
  EXPECT_TRUE(r == first) << "the row came back changed";
  for (size_t i = 0; i < t.columns.size(); ++i) {
    if (r.is_text(static_cast<int>(i))) {
      EXPECT_EQ(platform::text::length(r.text(static_cast<int>(i))), t.columns[i].width)
          << t.columns[i].name;
    }
  }

  // Update every column but the key and the related ones.
  std::set<std::string> fixed(t.primary().columns.begin(), t.primary().columns.end());
  for (const auto& rel : t.parents)
    fixed.insert(rel.child_columns.begin(), rel.child_columns.end());
  Record second(t);
  fill(second, 1);
  for (size_t i = 0; i < t.columns.size(); ++i) {
    if (fixed.count(t.columns[i].name)) continue;
    int at = static_cast<int>(i);
    if (r.is_text(at))
      r.set(at, second.text(at));
    else
      r.set(at, second.real(at));
  }
  const Record changed = r;
  ASSERT_EQ(file.update(), Outcome::Done);
  ASSERT_EQ(by_key(first), Outcome::Done);
  EXPECT_TRUE(r == changed) << "the update did not come back";
  // A table made up only of key and related columns has nothing to update, so its row rightly
  // still equals the first one.
  if (fixed.size() < t.columns.size()) {
    EXPECT_FALSE(r == first);
  }

  // Nothing can refuse this delete, because only the row and its ancestors were inserted and no
  // child refers to it.
  ASSERT_EQ(file.remove(), Outcome::Done);
  EXPECT_EQ(by_key(first), Outcome::NotFound);
  EXPECT_EQ(count_rows(tdb.db(), t.code), 0);
  // The codes were cleared after the duplicate, so this covers the update, the delete and the last
  // fetch: finding no row is an outcome, not a reported error.
  EXPECT_TRUE(reporter.codes.empty());
}

INSTANTIATE_TEST_SUITE_P(Dictionary, EveryTable, ::testing::ValuesIn(table_codes()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Names each test after its table, so a failure shows which one broke.
                           // GoogleTest needs these names to be unique and made of letters, digits
                           // and underscores, which binds the table codes too.
                           return info.param;
                         });

}  // namespace
