// Writing the lines back: in batches, in key order, all or nothing. A line the database refuses
// to rewrite halts the session and leaves every line as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/dialect.h"
#include "platform/session/session.h"
#include "tests/qxev/scoring/calc_fixture.h"

namespace {

using qxtest::LineRow;

class CalcWriteBack : public qxtest::CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    standard_catalogue();
    evaluation("EV");
  }

  // Makes the database refuse any rewrite of the lines of employee E2.
  void refuse_rewrites_of_e2() {
    auto& db = tdb.db();
    if (tdb.postgresql()) {
      platform::db::Query(db,
                          "CREATE FUNCTION qx_refuse() RETURNS trigger AS $$ BEGIN "
                          "IF NEW.EMPLEADO = 'E2' THEN RAISE EXCEPTION 'linea bloqueada'; END IF; "
                          "RETURN NEW; END $$ LANGUAGE plpgsql")
          .execute();
      platform::db::Query(db,
                          "CREATE TRIGGER qx_refuse BEFORE UPDATE ON HEVM FOR EACH ROW "
                          "EXECUTE FUNCTION qx_refuse()")
          .execute();
    } else {
      platform::db::Query(db,
                          "CREATE TRIGGER qx_refuse BEFORE UPDATE ON HEVM WHEN NEW.EMPLEADO = 'E2' "
                          "BEGIN SELECT RAISE(ABORT, 'linea bloqueada'); END")
          .execute();
    }
  }

  // E1's lines come first in key order, so they were written when E2's line is refused.
  void expect_halt_and_rollback(const char* m) {
    method(m);
    line("EV", {.empleado = "E1", .cnshevm = "L1", .answer = 4});
    line("EV", {.empleado = "E1", .cnshevm = "L2", .pregunta = "Q2", .answer = 2});
    line("EV", {.empleado = "E2", .cnshevm = "L1", .answer = 4});
    refuse_rewrites_of_e2();
    EXPECT_THROW(calculate("G", "EV"), platform::Halt);
    EXPECT_TRUE(tdb.session().halted());
    EXPECT_NE(tdb.session().halt_message().find("UPDATE HEVM SET"), std::string::npos)
        << tdb.session().halt_message();
    EXPECT_NE(tdb.session().clipboard().find("UPDATE HEVM SET"), std::string::npos);
    for (const auto& [e, l] : std::vector<std::pair<const char*, const char*>>{
             {"E1", "L1"}, {"E1", "L2"}, {"E2", "L1"}}) {
      auto s = stored("EV", e, l);
      ASSERT_TRUE(s.has_value());
      EXPECT_DOUBLE_EQ(s->puntaje, qxtest::kUntouched) << e << " " << l;
      EXPECT_DOUBLE_EQ(s->factor, qxtest::kUntouched) << e << " " << l;
    }
    EXPECT_TRUE(shown.empty());
  }

  void expect_look_up_halt(const char* m) {
    method(m);
    line("EV", {.empleado = "E1", .cnshevm = "L1", .answer = 4});
    platform::db::Query(tdb.db(), "ALTER TABLE HAB RENAME TO HAB_APARTE").execute();
    EXPECT_THROW(calculate("G", "EV"), platform::Halt);
    EXPECT_NE(tdb.session().halt_message().find("FROM HAB WHERE HABILIDAD"), std::string::npos)
        << tdb.session().halt_message();
    auto s = stored("EV", "E1", "L1");
    ASSERT_TRUE(s.has_value());
    EXPECT_DOUBLE_EQ(s->puntaje, qxtest::kUntouched);
    platform::db::Query(tdb.db(), "ALTER TABLE HAB_APARTE RENAME TO HAB").execute();
  }
};

TEST_F(CalcWriteBack, ARefusedLineOfTheGroupedMethodHaltsTheSessionAndRollsEveryLineBack) {
  expect_halt_and_rollback("GR");
}

TEST_F(CalcWriteBack, ARefusedLineOfTheDirectMethodHaltsTheSessionAndRollsEveryLineBack) {
  expect_halt_and_rollback("DI");
}

// A look-up of the catalogue that the database refuses halts the session the same way, naming
// its own statement, before any line is written.
TEST_F(CalcWriteBack, ARefusedLookUpOfTheCatalogueHaltsTheDirectMethodNamingItsStatement) {
  expect_look_up_halt("DI");
}

TEST_F(CalcWriteBack, ARefusedLookUpOfTheCatalogueHaltsTheGroupedMethodNamingItsStatement) {
  expect_look_up_halt("GR");
}

// More lines than one write batch holds, spread over many employees: every line is written,
// once, with its own score.
TEST_F(CalcWriteBack, EveryLineOfManyBatchesIsWritten) {
  const int employees = 10250, per_employee = 4;  // 41,000 lines
  auto& db = tdb.db();
  const auto& hevm = suite::table("HEVM");
  std::vector<platform::db::BulkColumn> cols;
  for (const char* c : {"CNSHEV", "EMPLEADO", "CNSHEVM", "INDEVALUACION", "OFICIO", "HABILIDAD",
                        "CODPREGUNTA", "CNSHETV", "EVALUADOR", "LIMITE_INF", "PUNTAJE"}) {
    platform::db::BulkColumn b;
    b.column = &hevm.column(c);
    cols.push_back(b);
  }
  for (int e = 0; e < employees; ++e) {
    for (int q = 0; q < per_employee; ++q) {
      // Line numbers out of order within an employee, so that the write-back sorts them.
      const std::string texts[] = {"EV",
                                   "E" + std::to_string(100000 + e),
                                   "L" + std::to_string(per_employee - q),
                                   "C",
                                   "J1",
                                   "C1",
                                   q % 2 ? "Q2" : "Q1",
                                   "T5",
                                   "V" + std::to_string(q / 2)};
      for (int i = 0; i < 9; ++i) cols[static_cast<size_t>(i)].texts.push_back(texts[i]);
      cols[9].numbers.push_back(1 + (e + q) % 5);
      cols[10].numbers.push_back(qxtest::kUntouched);
    }
  }
  {
    platform::db::Transaction t(db);
    db.dialect().bulk_insert(db.sql(), hevm, cols);
    t.commit();
  }
  calculate("G", "EV");
  // Groups of two lines on a table topped by 5: each line scores half its answer.
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE CNSHEV = 'EV'"), employees * per_employee);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE CNSHEV = 'EV' AND "
                       "ABS(PUNTAJE - LIMITE_INF / 2) > 0.001"),
            0);
  EXPECT_EQ(
      tdb.scalar(
          "SELECT COUNT(*) FROM HEVM WHERE CNSHEV = 'EV' AND "
          "((CODPREGUNTA = 'Q1' AND FACTOR <> 0.4) OR (CODPREGUNTA = 'Q2' AND FACTOR <> 0.6))"),
      0);
}

}  // namespace
