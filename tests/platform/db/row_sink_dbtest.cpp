// Bulk rows through the dialect: a loader into a temporary table and an update by key, on the
// back end of the test run. Values must arrive exactly as fed, whatever their characters.
#include <gtest/gtest.h>
#include <soci/soci.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/db/dialect.h"
#include "platform/db/row_sink.h"
#include "platform/db/statement.h"
#include "tests/support/testdb.h"

namespace {

using platform::db::Type;

const platform::db::Table& test_table() {
  static const platform::db::Table t = [] {
    platform::db::Table t;
    t.code = "QXR";
    t.columns = {{"GRUPO", Type::Text, 10},
                 {"CODIGO", Type::Text, 20},
                 {"VALOR", Type::Real, 0},
                 {"OTRO", Type::Real, 0}};
    t.keys = {{"QXRLLAVE", {"GRUPO", "CODIGO"}, true, true}};
    return t;
  }();
  return t;
}

struct Row {
  std::string grupo, codigo;
  double valor, otro;
};

class RowSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& s : db().dialect().create_table(test_table()))
      platform::db::Query(db(), s).execute();
  }

  platform::db::Database& db() { return tdb.db(); }
  const platform::db::Column* col(const char* name) { return &test_table().column(name); }

  void insert(const Row& r) {
    platform::db::Query(db(), "INSERT INTO QXR (GRUPO, CODIGO, VALOR, OTRO) VALUES (?, ?, ?, ?)")
        .bind(r.grupo)
        .bind(r.codigo)
        .bind(r.valor)
        .bind(r.otro)
        .execute();
  }

  std::vector<Row> rows(const std::string& table) {
    std::vector<Row> out;
    platform::db::Query q(
        db(), "SELECT GRUPO, CODIGO, VALOR, OTRO FROM " + table + " ORDER BY GRUPO, CODIGO");
    q.each([&](const soci::row& r) {
      out.push_back({platform::db::row_text(r, 0), platform::db::row_text(r, 1),
                     platform::db::row_number(r, 2), platform::db::row_number(r, 3)});
      return true;
    });
    return out;
  }

  std::unique_ptr<platform::db::RowSink> updater() {
    return db().dialect().keyed_updater(db().sql(), test_table(), {col("GRUPO"), col("CODIGO")},
                                        {col("VALOR"), col("OTRO")});
  }

  static void feed(platform::db::RowSink& sink, const Row& r) {
    sink.text(r.grupo);
    sink.text(r.codigo);
    sink.number(r.valor);
    sink.number(r.otro);
    sink.end_row();
  }

  qxtest::TestDatabase tdb;
};

// Codes with the characters a text transfer must escape, and numbers whose shortest text is
// long or whose neighbours are close.
const std::vector<Row>& awkward_rows() {
  static const std::vector<Row> rows = {
      {"A", "plain", 0.1 + 0.2, 1.0 / 3},
      {"A", "tab\there", 1e-300, -2.5},
      {"A", "back\\slash", 123456789.125, std::numeric_limits<double>::denorm_min()},
      {"A", "new\nline\r", std::numeric_limits<double>::max(), -0.0},
      {"B", "Núñez 'x'", 0.435, 2.675},
      {"B", "", 1e22, -1e-7},
  };
  return rows;
}

TEST_F(RowSinkTest, AKeyedUpdateWritesEveryValueExactlyAndSkipsKeysThatAreNotThere) {
  for (const auto& r : awkward_rows()) insert({r.grupo, r.codigo, 99, 99});
  insert({"C", "untouched", 7, 8});

  platform::db::Transaction t(db());
  auto sink = updater();
  for (const auto& r : awkward_rows()) feed(*sink, r);
  feed(*sink, {"Z", "missing", 1, 2});
  EXPECT_EQ(sink->finish(), static_cast<long>(awkward_rows().size()));
  t.commit();

  auto got = rows("QXR");
  ASSERT_EQ(got.size(), awkward_rows().size() + 1);
  for (const auto& want : awkward_rows()) {
    SCOPED_TRACE(want.codigo);
    auto it = std::find_if(got.begin(), got.end(), [&](const Row& g) {
      return g.grupo == want.grupo && g.codigo == want.codigo;
    });
    ASSERT_NE(it, got.end());
    EXPECT_EQ(it->valor, want.valor);
    EXPECT_EQ(it->otro, want.otro);
  }
  EXPECT_EQ(got.back().codigo, "untouched");
  EXPECT_EQ(got.back().valor, 7);
  EXPECT_EQ(got.back().otro, 8);
}

TEST_F(RowSinkTest, ALoaderFillsATemporaryTableOverSeveralSends) {
  platform::db::TempTable temp{"qx_test_rows", {col("GRUPO"), col("CODIGO"), col("VALOR")}, 2};
  platform::db::Transaction t(db());
  db().dialect().create_temp_table(db().sql(), temp);
  // Enough rows that the transfer goes out in more than one piece.
  const int n = 40000;
  auto sink = db().dialect().row_loader(db().sql(), temp);
  for (int i = 0; i < n; ++i) {
    // A text is the caller's until the row ends.
    const std::string grupo = "G" + std::to_string(i % 7), codigo = "fila " + std::to_string(i);
    sink->text(grupo);
    sink->text(codigo);
    sink->number(i / 8.0);
    sink->end_row();
  }
  EXPECT_EQ(sink->finish(), n);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM qx_test_rows"), n);
  EXPECT_EQ(tdb.scalar("SELECT SUM(VALOR) FROM qx_test_rows"), (n - 1) * n / 16.0);
  EXPECT_EQ(tdb.scalar("SELECT VALOR FROM qx_test_rows WHERE CODIGO = 'fila 39999'"), 39999 / 8.0);
  platform::db::Query(db(), "DROP TABLE qx_test_rows").execute();
  t.commit();
}

TEST_F(RowSinkTest, RoundWholeNumbersReachAnIntegerColumnAsTheyWere) {
  const platform::db::Column number{"N", Type::Long};
  platform::db::TempTable temp{"qx_test_rows", {col("GRUPO"), &number}, 1};
  platform::db::Transaction t(db());
  db().dialect().create_temp_table(db().sql(), temp);
  const std::vector<double> values = {0, 100000, 3000000, 8639999, -200000, 2000000000};
  auto sink = db().dialect().row_loader(db().sql(), temp);
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string grupo = "G" + std::to_string(i);
    sink->text(grupo);
    sink->number(values[i]);
    sink->end_row();
  }
  EXPECT_EQ(sink->finish(), static_cast<long>(values.size()));
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(tdb.scalar("SELECT N FROM qx_test_rows WHERE GRUPO = 'G" + std::to_string(i) + "'"),
              values[i]);
  platform::db::Query(db(), "DROP TABLE qx_test_rows").execute();
  t.commit();
}

TEST_F(RowSinkTest, ALeftOverTemporaryTableIsReplaced) {
  platform::db::TempTable temp{"qx_test_rows", {col("GRUPO"), col("VALOR")}, 1};
  platform::db::Transaction t(db());
  db().dialect().create_temp_table(db().sql(), temp);
  platform::db::Query(db(), "INSERT INTO qx_test_rows (GRUPO, VALOR) VALUES ('viejo', 1)")
      .execute();
  db().dialect().create_temp_table(db().sql(), temp);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM qx_test_rows"), 0);
  platform::db::Query(db(), "DROP TABLE qx_test_rows").execute();
  t.commit();
}

TEST_F(RowSinkTest, ARefusedRowThrowsAndTheTransactionLeavesNothing) {
  insert({"A", "a", 1, 1});
  platform::db::TempTable temp{"qx_test_rows", {col("GRUPO"), col("VALOR")}, 1};
  {
    platform::db::Transaction t(db());
    db().dialect().create_temp_table(db().sql(), temp);
    auto sink = db().dialect().row_loader(db().sql(), temp);
    EXPECT_THROW(
        {
          // The same key twice: one of the rows, or the end of the transfer, is refused.
          for (int i = 0; i < 2; ++i) {
            sink->text("G");
            sink->number(i);
            sink->end_row();
          }
          sink->finish();
        },
        soci::soci_error);
  }
  // The connection is usable again after the rollback, and the table is gone with it.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM QXR"), 1);
  platform::db::Transaction t(db());
  db().dialect().create_temp_table(db().sql(), temp);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM qx_test_rows"), 0);
  platform::db::Query(db(), "DROP TABLE qx_test_rows").execute();
  t.commit();
}

}  // namespace
