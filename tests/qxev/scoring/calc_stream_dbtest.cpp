// The calculation reads its lines a part at a time and rates them an employee at a time: what
// spans two parts, employees whose codes meet in one group, and the lines the log names among
// many it does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/db/dialect.h"
#include "tests/qxev/scoring/calc_fixture.h"

namespace {

using qxtest::LineRow;

class CalcStream : public qxtest::CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    standard_catalogue();
    evaluation("EV");
  }

  // `employees` employees of three C1 lines each (one group per employee) on the rating table
  // `tabla`, answers 1 to 5 in turn, written in one statement.
  void many_lines(int employees, const std::string& tabla = "T5") {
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
      for (int q = 0; q < 3; ++q) {
        const std::string texts[] = {"EV",
                                     "E" + std::to_string(100000 + e),
                                     "L" + std::to_string(q),
                                     "C",
                                     "J1",
                                     "C1",
                                     q == 1 ? "Q2" : "Q1",
                                     tabla,
                                     "V1"};
        for (int i = 0; i < 9; ++i) cols[static_cast<size_t>(i)].texts.push_back(texts[i]);
        cols[9].numbers.push_back(1 + (e * 3 + q) % 5);
        cols[10].numbers.push_back(qxtest::kUntouched);
      }
    }
    platform::db::Transaction t(db);
    db.dialect().bulk_insert(db.sql(), hevm, cols);
    t.commit();
  }

  // Every line's stored score by its answer; a line whose score differs from the others of its
  // answer shows up as a second score.
  std::map<double, std::vector<double>> scores_by_answer() {
    std::map<double, std::vector<double>> out;
    platform::db::Query q(tdb.db(),
                          "SELECT DISTINCT LIMITE_INF, PUNTAJE FROM HEVM WHERE CNSHEV = 'EV' "
                          "ORDER BY LIMITE_INF, PUNTAJE");
    q.each([&](const soci::row& r) {
      out[platform::db::row_number(r, 0)].push_back(platform::db::row_number(r, 1));
      return true;
    });
    return out;
  }
};

// Many more lines than one read takes, three to an employee, so that some employee's lines
// come in two reads; its group must still hold all three.
TEST_F(CalcStream, AnEmployeeWhoseLinesComeInTwoReadsIsRatedAsOne) {
  const int employees = 5000;
  many_lines(employees);
  struct Case {
    const char* method;
    std::map<double, std::vector<double>> scores;
  };
  const std::vector<Case> cases = {
      // A group of three on a table topped by 5: a third of the answer.
      {"GR", {{1, {0.33}}, {2, {0.67}}, {3, {1}}, {4, {1.33}}, {5, {1.67}}}},
      // 10 shared over three questions, 3.33, on five levels.
      {"DI", {{1, {0.67}}, {2, {1.33}}, {3, {2}}, {4, {2.66}}, {5, {3.33}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    method(c.method);
    calculate("G", "EV");
    EXPECT_EQ(scores_by_answer(), c.scores);
    EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE CNSHEV = 'EV' AND FACTOR = 99"), 0);
  }
}

// More lines with a gap than one read takes: each is named, and the reads are done with
// before the calculation drops what it kept to find them.
TEST_F(CalcStream, ManyLinesWithAGapAreEachNamed) {
  const int employees = 5000;
  many_lines(employees, "TVACIA");
  method("DI");
  calculate("G", "EV");
  const auto body = log_body();
  EXPECT_EQ(body.size(), static_cast<size_t>(employees * 3));
  EXPECT_EQ(std::count(body.begin(), body.end(),
                       " antes Numero de Escalas de Calificacion son menores o iguales a Cero "
                       "Atencion Revise HETP"),
            employees * 3);
  EXPECT_EQ(tdb.scalar("SELECT COUNT(*) FROM HEVM WHERE CNSHEV = 'EV' AND PUNTAJE = 0 AND "
                       "PONDERADOR = 0"),
            employees * 3);
}

// "E1" and "e1" are one employee to the groups; "E2" comes between them in key order.
TEST_F(CalcStream, EmployeesWhoseCodesUpperCaseAlikeShareTheirGroups) {
  for (bool with_detail : {false, true}) {
    SCOPED_TRACE(with_detail ? "detail" : "no detail");
    const std::string ev = with_detail ? "EVD" : "EVN";
    evaluation(ev);
    line(ev, {.empleado = "E1", .cnshevm = "L1", .answer = 3});
    line(ev, {.empleado = "E2", .cnshevm = "L1", .answer = 4});
    line(ev, {.empleado = "e1", .cnshevm = "L2", .pregunta = "Q2", .answer = 5});
    detail(with_detail);
    calculate("G", ev);
    auto a = stored(ev, "E1", "L1");
    auto b = stored(ev, "e1", "L2");
    auto c = stored(ev, "E2", "L1");
    ASSERT_TRUE(a && b && c);
    EXPECT_DOUBLE_EQ(a->puntaje, 1.5);
    EXPECT_DOUBLE_EQ(b->puntaje, 2.5);
    EXPECT_DOUBLE_EQ(c->puntaje, 4);
    EXPECT_DOUBLE_EQ(b->factor, 0.6);
    if (!with_detail) continue;
    // The first pass shows the group growing across the two codes, each line once.
    std::vector<std::string> sums;
    int scored = 0;
    for (const auto& l : log_body()) {
      auto at = l.find("QHEVM:OBTENIDO ");
      if (at != std::string::npos)
        sums.push_back(l.substr(at + 15, l.find(' ', at + 15) - at - 15));
      if (l.find("HEVM:PUNTAJE") != std::string::npos) ++scored;
    }
    EXPECT_EQ(sums, (std::vector<std::string>{"3", "4", "8"}));
    EXPECT_EQ(scored, 3);
  }
}

// Without the detail lines the log names only the lines that stop short of a score, in the
// calculation's order, however many lines share their values.
TEST_F(CalcStream, TheDirectMethodNamesOnlyTheLinesWithAGap) {
  method("DI");
  const std::vector<LineRow> rows = {
      {.empleado = "E1", .cnshevm = "L1", .answer = 4},
      {.empleado = "E1", .cnshevm = "L2", .pregunta = "Q2", .tabla = ""},
      {.empleado = "E1", .cnshevm = "L3", .tabla = "TVACIA", .answer = 3},
      {.empleado = "E2", .cnshevm = "L1", .tabla = "TVACIA", .answer = 3},
      {.empleado = "E2", .cnshevm = "L2", .answer = 4},
      {.empleado = "E3", .cnshevm = "L1", .answer = 4},
  };
  for (const auto& r : rows) line("EV", r);
  calculate("G", "EV");
  const std::string no_levels =
      " antes Numero de Escalas de Calificacion son menores o iguales a Cero Atencion Revise HETP";
  EXPECT_EQ(log_body(), (std::vector<std::string>{
                            " Pregunta Q2 No evaluada Para el Empleado E1 Atencion Revise ",
                            no_levels, no_levels}));
  struct Want {
    const char *empleado, *cnshevm;
    double puntaje, ponderador;
  };
  for (const Want& w : std::vector<Want>{{"E1", "L1", 2.66, 10},
                                         {"E1", "L2", 0, 0},
                                         {"E1", "L3", 0, 0},
                                         {"E2", "L1", 0, 0},
                                         {"E2", "L2", 2.66, 10},
                                         {"E3", "L1", 2.66, 10}}) {
    SCOPED_TRACE(std::string(w.empleado) + " " + w.cnshevm);
    auto s = stored("EV", w.empleado, w.cnshevm);
    ASSERT_TRUE(s.has_value());
    EXPECT_DOUBLE_EQ(s->puntaje, w.puntaje);
    EXPECT_DOUBLE_EQ(s->ponderador, w.ponderador);
  }
}

}  // namespace
