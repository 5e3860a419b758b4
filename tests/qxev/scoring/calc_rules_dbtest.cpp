// The calculation's rules beyond the worked cases: rounding at the half hundredth, lines that
// are not competency lines, how groups are matched, the methods' and modes' values as typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/qxev/scoring/calc_fixture.h"

namespace {

using qxtest::LineRow;
// The value a line's result fields hold until a calculation writes them. Finding it afterwards
// means that nothing was stored, which a stored 0 could not tell apart from a real result.
constexpr double kU = qxtest::kUntouched;

// Sets no method, and the tests that choose none expect the grouped method's scores. Tests of a
// single employee register it with employee() before calculating, while those of the whole
// evaluation add only its lines.
class CalcRules : public qxtest::CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    standard_catalogue();
    evaluation("EV");
  }
};

// A line alone in its group on a table without levels scores its own answer, rounded.
TEST_F(CalcRules, ScoresRoundToTheNearestHundredthWithHalvesAwayFromZero) {
  struct Case {
    double answer, expected;
  };
  // In binary 1.005 lies slightly below the half, so multiplying by 100 and rounding plainly would
  // give 1.00 instead of 1.01. The 1.0049 guards the other side, where a correction that is too
  // generous would lift it to 1.01, and -1.005 shows that negative halves move away from zero.
  const std::vector<Case> cases = {{2.675, 2.68}, {1.005, 1.01},  {0.125, 0.13},   {2.665, 2.67},
                                   {0.005, 0.01}, {1.0049, 1.00}, {-1.005, -1.01}, {3, 3}};
  for (size_t i = 0; i < cases.size(); ++i) {
    // An employee for each case keeps its line alone in its group, so the score is not divided
    // among several lines, and a single calculation rates them all.
    const std::string e = "E" + std::to_string(i);
    line("EV", {.empleado = e, .cnshevm = "L1", .tabla = "TVACIA", .answer = cases[i].answer});
  }
  calculate("G", "EV");
  for (size_t i = 0; i < cases.size(); ++i) {
    auto s = stored("EV", "E" + std::to_string(i), "L1");
    ASSERT_TRUE(s.has_value());
    EXPECT_DOUBLE_EQ(s->puntaje, cases[i].expected) << "answer " << cases[i].answer;
  }
}

TEST_F(CalcRules, TheDirectMethodRoundsEachShareAndKeepsTheWeightAsIs) {
  // One competency of its type with one question: the shares are the weight itself, rounded.
  competency("CR", "RND");
  // With one question and one competency the division leaves 1.005 as it is, so only the rounding
  // can change the shares.
  job_competency("JR", "CR", 1.005);
  question("JR", "CR", "QR", 1);
  competency("CS", "RNS");
  job_competency("JS", "CS", 2.675);
  question("JS", "CS", "QS", 1);
  line("EV", {.empleado = "E1",
              .cnshevm = "L1",
              .oficio = "JR",
              .habilidad = "CR",
              .pregunta = "QR",
              .answer = 5});
  line("EV", {.empleado = "E1",
              .cnshevm = "L2",
              .oficio = "JS",
              .habilidad = "CS",
              .pregunta = "QS",
              .answer = 5});
  method("DI");
  calculate("G", "EV");
  auto r = stored("EV", "E1", "L1");
  ASSERT_TRUE(r.has_value());
  EXPECT_DOUBLE_EQ(r->factor, 1.01);
  EXPECT_DOUBLE_EQ(r->pesoparcial, 1.01);
  // The weight is stored as it was defined, with its third decimal, while the factor and the
  // partial weight taken from it are rounded to 1.01.
  EXPECT_DOUBLE_EQ(r->ponderador, 1.005);
  EXPECT_DOUBLE_EQ(r->puntaje, 1.01);  // 1.01 x 5 / 5
  auto s = stored("EV", "E1", "L2");
  ASSERT_TRUE(s.has_value());
  EXPECT_DOUBLE_EQ(s->factor, 2.68);
  EXPECT_DOUBLE_EQ(s->pesoparcial, 2.68);
  EXPECT_DOUBLE_EQ(s->ponderador, 2.675);
  // The score starts from the rounded factor: 2.68 x 5 / 5.
  EXPECT_DOUBLE_EQ(s->puntaje, 2.68);
}

TEST_F(CalcRules, FactorAndObjectiveLinesStayUntouchedByBothMethods) {
  for (const char* m : {"GR", "DI"}) {
    SCOPED_TRACE(m);
    // Each method gets an employee of its own, EGR or EDI, so the values stored under the first
    // method cannot pass for those of the second.
    const std::string e = std::string("E") + m;
    line("EV", {.empleado = e, .cnshevm = "L1", .answer = 4});
    line("EV", {.empleado = e,
                .cnshevm = "L2",
                .kind = "F",
                .habilidad = "",
                .pregunta = "",
                .tabla = "",
                .answer = 3});
    // This line has a real competency, a rating table and an answer, so only its kind can keep it
    // out of the calculation.
    line("EV", {.empleado = e,
                .cnshevm = "L3",
                .kind = "O",
                .habilidad = "C1",
                .tabla = "T5",
                .answer = 5});
    // A lower-case kind is a competency line all the same.
    line("EV", {.empleado = e, .cnshevm = "L4", .kind = "c", .pregunta = "Q2", .answer = 2});
    method(m);
    employee("EV", e);
    calculate("P", "EV", e);
    auto c = stored("EV", e, "L1");
    ASSERT_TRUE(c.has_value());
    // It is enough here that something was stored, to show that the calculation ran and that the
    // untouched lines below were passed over. Other tests check the amounts.
    EXPECT_NE(c->puntaje, kU);
    auto lower = stored("EV", e, "L4");
    ASSERT_TRUE(lower.has_value());
    EXPECT_NE(lower->puntaje, kU);
    for (const char* l : {"L2", "L3"}) {
      auto s = stored("EV", e, l);
      ASSERT_TRUE(s.has_value());
      // All four result fields are checked, because the direct method writes more of them than the
      // grouped one.
      EXPECT_DOUBLE_EQ(s->puntaje, kU) << l;
      EXPECT_DOUBLE_EQ(s->factor, kU) << l;
      EXPECT_DOUBLE_EQ(s->ponderador, kU) << l;
      EXPECT_DOUBLE_EQ(s->pesoparcial, kU) << l;
    }
  }
}

// A competency line without a competency makes a group of blank competency; a factor line of the
// same employee and evaluator, whose competency is blank as well, is still not rated by it.
TEST_F(CalcRules, AFactorLineIsNotRatedByACompetencyGroupThatShareItsBlankCompetency) {
  line("EV", {.empleado = "E1", .cnshevm = "L1", .habilidad = "", .answer = 4});
  line("EV", {.empleado = "E1",
              .cnshevm = "L2",
              .kind = "F",
              .habilidad = "",
              .pregunta = "",
              .tabla = "",
              .answer = 3});
  // Storing the scores has to look at the kind of line as well as at employee, competency and
  // evaluator, since L2 agrees with the group of L1 in those three.
  calculate("G", "EV");
  auto c = stored("EV", "E1", "L1");
  ASSERT_TRUE(c.has_value());
  EXPECT_DOUBLE_EQ(c->puntaje, 4);  // 4 x 5 / 5 / 1
  auto f = stored("EV", "E1", "L2");
  ASSERT_TRUE(f.has_value());
  EXPECT_DOUBLE_EQ(f->puntaje, kU);
  EXPECT_DOUBLE_EQ(f->factor, kU);
}

TEST_F(CalcRules, GroupsMatchTheirCodesUpperCased) {
  // "V1" and "v1" are one evaluator, so the two lines make one group.
  line("EV", {.empleado = "E1", .cnshevm = "L1", .answer = 3, .evaluador = "V1"});
  // Differs from L1's evaluator only in case. Two separate groups would score 3 and 5, while one
  // group of two lines halves them to 1.5 and 2.5.
  line("EV", {.empleado = "E1", .cnshevm = "L2", .pregunta = "Q2", .answer = 5, .evaluador = "v1"});
  calculate("G", "EV");
  auto a = stored("EV", "E1", "L1");
  auto b = stored("EV", "E1", "L2");
  ASSERT_TRUE(a && b);
  EXPECT_DOUBLE_EQ(a->puntaje, 1.5);
  EXPECT_DOUBLE_EQ(b->puntaje, 2.5);
}

TEST_F(CalcRules, TheMethodVariableIsReadUpperCasedAndCutToFourCharacters) {
  struct Case {
    const char* value;
    bool grouped;
  };
  // "GRUPO" is cut to "GRUP", which is not "GR", so it does not select the grouped method. Any
  // other value, such as "X", falls to the direct method too.
  const std::vector<Case> cases = {{"GR", true},  {"gr ", true},    {"Gr", true},
                                   {"DI", false}, {"GRUPO", false}, {"X", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string e = "M" + std::to_string(++n);
    line("EV", {.empleado = e, .cnshevm = "L1", .answer = 4});
    employee("EV", e);
    method(c.value);
    calculate("P", "EV", e);
    auto s = stored("EV", e, "L1");
    ASSERT_TRUE(s.has_value());
    // Only the direct method writes the weight.
    if (c.grouped) {
      EXPECT_DOUBLE_EQ(s->ponderador, kU);
      // A group of one line: 4 x 5 / 5 / 1.
      EXPECT_DOUBLE_EQ(s->puntaje, 4);
    } else {
      EXPECT_DOUBLE_EQ(s->ponderador, 10);
      // The weight 10 over the job's 3 questions is 3.33, and 3.33 x 4 / 5 rounds to 2.66.
      EXPECT_DOUBLE_EQ(s->puntaje, 2.66);
    }
  }
}

TEST_F(CalcRules, TheModeIsReadUpperCasedAndWithoutTrailingBlanks) {
  struct Case {
    const char* mode;
    // whole_evaluation tells whether E2 is rated although only E1 is asked for. direct_stores
    // tells whether the direct method writes its results.
    bool whole_evaluation, direct_stores;
  };
  const std::vector<Case> cases = {{"P", false, true},    {"p ", false, true}, {"I", false, false},
                                   {"i  ", false, false}, {"G", true, true},   {"X", true, true},
                                   {"", true, true}};
  method("DI");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode '") + c.mode + "'");
    // A fresh evaluation for each mode, because the wide modes would otherwise also rate the lines
    // of earlier cases.
    const std::string ev = "MD" + std::to_string(++n);
    evaluation(ev);
    employee(ev, "E1");
    employee(ev, "E2");
    line(ev, {.empleado = "E1", .cnshevm = "L1", .answer = 4});
    line(ev, {.empleado = "E2", .cnshevm = "L1", .answer = 4});
    calculate(c.mode, ev, "E1");
    auto e1 = stored(ev, "E1", "L1");
    auto e2 = stored(ev, "E2", "L1");
    ASSERT_TRUE(e1 && e2);
    EXPECT_DOUBLE_EQ(e1->puntaje, c.direct_stores ? 2.66 : kU);
    // E1 is the employee passed in every mode, so a score on E2 proves that the mode ignored it.
    EXPECT_DOUBLE_EQ(e2->puntaje, c.whole_evaluation ? 2.66 : kU);
  }
}

TEST_F(CalcRules, TheGroupedMethodStoresInModeIAsWell) {
  employee("EV", "E1");
  line("EV", {.empleado = "E1", .cnshevm = "L1", .answer = 3});
  line("EV", {.empleado = "E1", .cnshevm = "L2", .pregunta = "Q2", .answer = 5});
  calculate("I", "EV", "E1");
  auto a = stored("EV", "E1", "L1");
  ASSERT_TRUE(a.has_value());
  EXPECT_DOUBLE_EQ(a->puntaje, 1.5);
  EXPECT_DOUBLE_EQ(a->factor, 0.4);
}

TEST_F(CalcRules, TheWholeEvaluationRatesEveryEmployeesGroupsAndNothingElse) {
  evaluation("OTRA");
  for (const char* e : {"E1", "E2", "E3"}) {
    line("EV", {.empleado = e, .cnshevm = "L1", .answer = 3});
    line("EV", {.empleado = e, .cnshevm = "L2", .pregunta = "Q2", .answer = 5});
    // Another competency and another evaluator put this line in a group of its own. If it joined
    // the first two, their scores would be divided by three instead of two.
    line("EV", {.empleado = e,
                .cnshevm = "L3",
                .oficio = "J1",
                .habilidad = "C2",
                .pregunta = "Q3",
                .answer = 4,
                .evaluador = "V2"});
  }
  // Same employee and line codes as in EV, so only the evaluation tells them apart. It must still
  // be untouched at the end.
  line("OTRA", {.empleado = "E1", .cnshevm = "L1", .answer = 3});
  calculate("G", "EV");
  for (const char* e : {"E1", "E2", "E3"}) {
    SCOPED_TRACE(e);
    auto a = stored("EV", e, "L1");
    auto b = stored("EV", e, "L2");
    auto c = stored("EV", e, "L3");
    ASSERT_TRUE(a && b && c);
    EXPECT_DOUBLE_EQ(a->puntaje, 1.5);
    EXPECT_DOUBLE_EQ(b->puntaje, 2.5);
    EXPECT_DOUBLE_EQ(c->puntaje, 4);  // a group of its own: 4 x 5 / 5 / 1
    EXPECT_DOUBLE_EQ(c->factor, 1);
  }
  auto other = stored("OTRA", "E1", "L1");
  ASSERT_TRUE(other.has_value());
  EXPECT_DOUBLE_EQ(other->puntaje, kU);
}

}  // namespace

namespace {

TEST_F(CalcRules, LinesAreTakenByEmployeeJobCompetencyAndEvaluator) {
  // Unanswered lines of the direct method each log their question, in the calculation's order.
  method("DI");
  // The rows go in out of order on purpose. E1 comes before E2, then job J1 before J2, C1 before
  // C2 and V1 before V2. L0 and L4 agree in all of these, and the line code decides, so QF
  // precedes QD.
  const std::vector<LineRow> rows = {
      {.empleado = "E2", .cnshevm = "L0", .pregunta = "QE", .tabla = ""},
      {.empleado = "E1", .cnshevm = "L1", .oficio = "J2", .pregunta = "QA", .tabla = ""},
      {.empleado = "E1", .cnshevm = "L2", .habilidad = "C2", .pregunta = "QB", .tabla = ""},
      {.empleado = "E1", .cnshevm = "L3", .pregunta = "QC", .tabla = "", .evaluador = "V2"},
      {.empleado = "E1", .cnshevm = "L4", .pregunta = "QD", .tabla = ""},
      {.empleado = "E1", .cnshevm = "L0", .pregunta = "QF", .tabla = ""},
  };
  for (const auto& r : rows) line("EV", r);
  calculate("G", "EV");
  std::vector<std::string> questions;
  // " Pregunta " takes ten characters with its two blanks, so the two-letter question code starts
  // at position 10.
  for (const auto& l : log_body()) questions.push_back(l.substr(10, 2));  // " Pregunta QX ..."
  // QE comes last although its line is L0, because the employee counts before the line code.
  EXPECT_EQ(questions, (std::vector<std::string>{"QF", "QD", "QC", "QB", "QA", "QE"}));
}

}  // namespace
