// Rows read straight from the back end's buffers: every text and number exactly as stored,
// the statement run again with new values, and a read to its end letting go of its tables.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/db/dialect.h"
#include "platform/db/row_source.h"
#include "platform/db/statement.h"
#include "tests/support/testdb.h"

namespace {

struct Row {
  std::string grupo, codigo;
  double valor;
};

class RowSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::db::Query(db(),
                        "CREATE TABLE QXS (GRUPO VARCHAR(10) NOT NULL, CODIGO VARCHAR(20) "
                        "NOT NULL, VALOR DOUBLE PRECISION, PRIMARY KEY (GRUPO, CODIGO))")
        .execute();
    for (const Row& r : rows())
      platform::db::Query(db(), "INSERT INTO QXS (GRUPO, CODIGO, VALOR) VALUES (?, ?, ?)")
          .bind(r.grupo)
          .bind(r.codigo)
          .bind(r.valor)
          .execute();
  }
  platform::db::Database& db() { return tdb.db(); }

  // Texts with the characters a transfer may trip on, numbers whose shortest text is long.
  static const std::vector<Row>& rows() {
    static const std::vector<Row> r = {
        {"A", "", 0.1 + 0.2},
        {"A", "back\\slash", std::numeric_limits<double>::max()},
        {"A", "new\nline\ttab", 1e-300},
        {"A", "Núñez 'x' ?", -2.675},
        {"B", "plain", 123456789.125},
        {"B", "whole", 100000},
    };
    return r;
  }

  std::vector<Row> read(platform::db::RowSource& source,
                        const std::vector<std::string_view>& values) {
    source.run(values);
    std::vector<Row> out;
    while (source.next())
      out.push_back({std::string(source.text(0)), std::string(source.text(1)), source.number(2)});
    return out;
  }

  qxtest::TestDatabase tdb;
};

TEST_F(RowSourceTest, EveryValueComesBackExactlyRunAfterRunWithNewValues) {
  auto source = db().dialect().row_source(
      db().sql(),
      // A question mark inside a literal is no value's mark.
      "SELECT GRUPO, CODIGO, VALOR FROM QXS WHERE CODIGO <> 'x?' AND GRUPO = ? ORDER BY CODIGO");
  for (const std::string grupo : {"A", "B", "none", "A"}) {
    SCOPED_TRACE(grupo);
    std::map<std::string, double> want, got;
    for (const Row& r : rows())
      if (r.grupo == grupo) want[r.codigo] = r.valor;
    for (const Row& r : read(*source, {grupo})) {
      EXPECT_EQ(r.grupo, grupo);
      got[r.codigo] = r.valor;
    }
    EXPECT_EQ(got, want);
  }
}

TEST_F(RowSourceTest, ANullIsAnEmptyTextAndZero) {
  platform::db::Query(db(), "UPDATE QXS SET VALOR = NULL WHERE CODIGO = 'plain'").execute();
  auto source = db().dialect().row_source(
      db().sql(),
      "SELECT CASE WHEN CODIGO = ? THEN NULL ELSE CODIGO END, VALOR FROM QXS WHERE "
      "CODIGO = 'plain'");
  source->run({"plain"});
  ASSERT_TRUE(source->next());
  EXPECT_EQ(source->text(0), "");
  EXPECT_EQ(source->number(1), 0);
  EXPECT_FALSE(source->next());
}

TEST_F(RowSourceTest, AReadToItsEndLetsGoOfItsTable) {
  platform::db::Transaction t(db());
  platform::db::Query(db(), "CREATE TEMPORARY TABLE qx_test_read AS SELECT * FROM QXS").execute();
  auto source = db().dialect().row_source(db().sql(), "SELECT CODIGO FROM qx_test_read");
  source->run({});
  size_t n = 0;
  while (source->next()) ++n;
  EXPECT_EQ(n, rows().size());
  // The source is still there; SQLite refuses to drop a table that a statement still reads.
  EXPECT_NO_THROW(platform::db::Query(db(), "DROP TABLE qx_test_read").execute());
  t.commit();
}

TEST_F(RowSourceTest, ARefusedStatementThrows) {
  EXPECT_THROW(
      {
        auto source = db().dialect().row_source(db().sql(), "SELECT X FROM qx_no_such_table");
        source->run({});
        source->next();
      },
      soci::soci_error);
  // The connection is still usable.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM QXS"), static_cast<double>(rows().size()));
}

}  // namespace
