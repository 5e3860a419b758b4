// The evaluation builder: exactly the lines asked for, unique line numbers, answers on the
// rating table, and refusals that leave the database as it was.
#include <gtest/gtest.h>

#include <string>

#include "suite/demo/demo.h"
#include "tests/support/testdb.h"

namespace {

class EvaluationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    suite::demo::Options o;
    o.employees = 40;
    o.seed = 5;
    o.evaluation = false;
    suite::demo::fill(tdb.db(), o);
  }
  double count(const std::string& sql) { return tdb.scalar(sql); }
  // Employees whose job has questions: the ones an evaluation can take.
  double evaluable() {
    return count("SELECT COUNT(*) FROM EMP WHERE OFICIO IN (SELECT OFICIO FROM OHAV)");
  }

  qxtest::TestDatabase tdb;
};

TEST_F(EvaluationTest, MakesExactlyTheLinesAskedForWithDistinctNumbers) {
  struct Case {
    const char* code;
    int employees, lines;
  };
  // Fewer lines than a job has questions, many more (the questions are put again), one each.
  const Case cases[] = {{"EVA", 5, 3}, {"EVB", 4, 57}, {"EVC", 12, 1}, {"EVD", 40, 20}};
  double before = 0;
  for (const auto& c : cases) {
    auto s = suite::demo::build_evaluation(tdb.db(), c.code, c.employees, c.lines, 0.5, 9);
    const std::string of = std::string(" WHERE CNSHEV = '") + c.code + "'";
    EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM" + of), c.employees * c.lines) << c.code;
    EXPECT_EQ(s.of("HEVM"), c.employees * c.lines) << c.code;
    EXPECT_EQ(count("SELECT COUNT(*) FROM HEVE" + of), c.employees) << c.code;
    EXPECT_EQ(count("SELECT COUNT(DISTINCT EMPLEADO) FROM HEVM" + of), c.employees) << c.code;
    EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM" + of +
                    " AND EMPLEADO NOT IN (SELECT EMPLEADO FROM HEVE" + of + ")"),
              0)
        << c.code;
    EXPECT_EQ(count("SELECT COUNT(*) FROM HEV" + of), 1) << c.code;
    before += c.employees * c.lines;
  }
  // Line numbers are unique across evaluations, not only within one.
  EXPECT_EQ(count("SELECT COUNT(DISTINCT CNSHEVM) FROM HEVM"), before);
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM"), before);
}

TEST_F(EvaluationTest, ZeroMeansEveryEvaluableEmployeeOnTheQuestionsOfTheJob) {
  auto s = suite::demo::build_evaluation(tdb.db(), "EVALL", 0, 0, 0.5, 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVE"), evaluable());
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM"),
            count("SELECT COUNT(*) FROM EMP JOIN OHAV ON OHAV.OFICIO = EMP.OFICIO"));
  EXPECT_EQ(s.of("HEVM"), static_cast<long>(count("SELECT COUNT(*) FROM HEVM")));
  // An employee's lines follow the questions of its job once each.
  EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT EMPLEADO, HABILIDAD, CODPREGUNTA FROM HEVM "
                  "GROUP BY EMPLEADO, HABILIDAD, CODPREGUNTA HAVING COUNT(*) > 1) X"),
            0);
}

TEST_F(EvaluationTest, TheAnsweredShareDecidesWhatIsAnswered) {
  suite::demo::build_evaluation(tdb.db(), "NADA", 10, 6, 0.0, 1);
  suite::demo::build_evaluation(tdb.db(), "TODO", 10, 30, 1.0, 1);
  // Unanswered lines are as the generation leaves them: no table, level, evaluator or date.
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM WHERE CNSHEV = 'NADA' AND (CNSHETV <> '' OR "
                  "LIMITE_INF <> 0 OR NIVEL <> '' OR EVALUADOR <> '' OR FECHAEVAL IS NOT NULL)"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVE WHERE CNSHEV = 'NADA' AND FREAL IS NOT NULL"), 0);
  // Answered lines name a level of the first rating table, their evaluator and the day.
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM WHERE CNSHEV = 'TODO' AND (CNSHETV <> 'CALIF5' OR "
                  "EVALUADOR = '' OR FECHAEVAL IS NULL OR INDAPLANACCION NOT IN ('0', '1') OR "
                  "NOT EXISTS (SELECT 1 FROM HETP WHERE HETP.CNSHETV = HEVM.CNSHETV AND "
                  "HETP.LIMITE_INF = HEVM.LIMITE_INF AND HETP.NIVEL = HEVM.NIVEL))"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVE WHERE CNSHEV = 'TODO' AND FREAL IS NULL"), 0);
  // Answers differ: more than one level is used.
  EXPECT_GT(count("SELECT COUNT(DISTINCT LIMITE_INF) FROM HEVM WHERE CNSHEV = 'TODO'"), 1);
  // Repeated questions are put by other evaluators of the evaluation.
  EXPECT_GT(count("SELECT COUNT(*) FROM HEVM JOIN HEVE ON HEVE.CNSHEV = HEVM.CNSHEV AND "
                  "HEVE.EMPLEADO = HEVM.EMPLEADO WHERE HEVM.CNSHEV = 'TODO' AND "
                  "HEVM.EVALUADOR <> HEVE.EVALUADOR"),
            0);
}

TEST_F(EvaluationTest, ChoosesTheTablesAskedFor) {
  suite::demo::EvaluationSpec plan;
  plan.code = "FREC";
  plan.employees = 3;
  plan.lines_per_employee = 4;
  plan.answered_fraction = 1;
  plan.rating_table = "FRECUENCIA";
  suite::demo::build_evaluation(tdb.db(), plan);
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM WHERE CNSHETV <> 'FRECUENCIA'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM WHERE LIMITE_INF > 4"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEV WHERE CNSHETV = 'VALDES'"), 1);
}

TEST_F(EvaluationTest, RefusalsLeaveTheDatabaseAsItWas) {
  suite::demo::build_evaluation(tdb.db(), "EV1", 2, 2, 0.5, 1);
  double lines = count("SELECT COUNT(*) FROM HEVM");
  struct Case {
    const char* what;
    suite::demo::EvaluationSpec plan;
  };
  auto plan = [](const char* code, int employees, int lines, double answered) {
    suite::demo::EvaluationSpec s;
    s.code = code;
    s.employees = employees;
    s.lines_per_employee = lines;
    s.answered_fraction = answered;
    return s;
  };
  suite::demo::EvaluationSpec no_table = plan("EV3", 1, 1, 0.5);
  no_table.rating_table = "VALDES";  // a valuation table, not a rating table
  const Case cases[] = {
      {"an existing code", plan("EV1", 1, 1, 0.5)},
      {"a blank code", plan("  ", 1, 1, 0.5)},
      {"a code too long", plan("EVALUACION-DEMASIADO-LARGA", 1, 1, 0.5)},
      {"more employees than there are", plan("EV2", 1000, 1, 0.5)},
      {"a negative line count", plan("EV2", 1, -1, 0.5)},
      {"an answered share above one", plan("EV2", 1, 1, 1.5)},
      {"a rating table that is not one", no_table},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(suite::demo::build_evaluation(tdb.db(), c.plan), std::invalid_argument) << c.what;
    EXPECT_EQ(count("SELECT COUNT(*) FROM HEV"), 1) << c.what;
    EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM"), lines) << c.what;
    EXPECT_EQ(count("SELECT COUNT(*) FROM HEVE"), 2) << c.what;
  }
}

}  // namespace
