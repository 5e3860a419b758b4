// The rating calculation's worked cases: each case's lines are rated on the standard
// catalogue, and every line's stored values and the log are checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/qxev/scoring/calc_fixture.h"

namespace {

using qxtest::LineRow;
using qxtest::Stored;

// The value a line's stored columns hold before a calculation; as an expected value it means that
// the calculation must leave that column alone.
constexpr double kU = qxtest::kUntouched;

// One evaluation's input and outcome. `expected` runs parallel to `lines`: entry i is what line i
// must hold afterwards, so both need the same length and order.
struct WorkedCase {
  const char* name;
  const char* method;
  const char* mode;
  std::vector<LineRow> lines;  // all of employee E1
  std::vector<Stored> expected;
  std::vector<std::string> log;  // after the header; empty: the log is emptied and not shown
};

// The cases are built on the first call and shared by reference afterwards. The grouped scores
// follow answer x average top / own top / lines in the group. For answers 3 and 5 on tops of 5
// that is 3 x 5 / 5 / 2 = 1.50 and 2.50. Where one table has no levels, the tops are 0 and 5 and
// the average 2.5, so the other line gives 4 x 2.5 / 5 / 2 = 1.00, while the line without levels
// keeps its answer rounded, 3.456 to 3.46.
const std::vector<WorkedCase>& worked_cases() {
  static const std::vector<WorkedCase> cases = {
      {"direct: weight 10, three questions, two competencies, five levels, answer 4",
       "DI",
       "P",
       {{.empleado = "E1", .cnshevm = "L1", .answer = 4}},
       {{2.66, 3.33, 10, 5}},
       {}},
      {"grouped: answers 3 and 5 on a top level of 5",
       "GR",
       "P",
       {{.empleado = "E1", .cnshevm = "L1", .answer = 3},
        {.empleado = "E1", .cnshevm = "L2", .pregunta = "Q2", .answer = 5}},
       {{1.50, 0.4, kU, kU}, {2.50, 0.6, kU, kU}},
       {}},
      {"grouped: two evaluators give two groups, each with its own average",
       "GR",
       "P",
       {{.empleado = "E1", .cnshevm = "L1", .answer = 3},
        {.empleado = "E1", .cnshevm = "L2", .pregunta = "Q2", .answer = 5},
        {.empleado = "E1", .cnshevm = "L3", .answer = 4, .evaluador = "V2"},
        {.empleado = "E1", .cnshevm = "L4", .pregunta = "Q2", .answer = 2, .evaluador = "V2"}},
       {{1.50, 0.4, kU, kU}, {2.50, 0.6, kU, kU}, {2.00, 0.4, kU, kU}, {1.00, 0.6, kU, kU}},
       {}},
      {"grouped: a rating table without levels scores the answer, and counts with top 0",
       "GR",
       "P",
       {{.empleado = "E1", .cnshevm = "L1", .tabla = "TVACIA", .answer = 3.456},
        {.empleado = "E1", .cnshevm = "L2", .pregunta = "Q2", .answer = 4}},
       {{3.46, 0.4, kU, kU}, {1.00, 0.6, kU, kU}},
       {}},
      {"grouped: a top level of 4.9 gives 4",
       "GR",
       "P",
       {{.empleado = "E1", .cnshevm = "L1", .tabla = "T49", .answer = 3},
        {.empleado = "E1", .cnshevm = "L2", .pregunta = "Q2", .tabla = "T10", .answer = 5}},
       // maximum 4 + 10, average 7: 3 x 7 / 4 / 2 = 2.625 and 5 x 7 / 10 / 2 = 1.75
       {{2.63, 0.4, kU, kU}, {1.75, 0.6, kU, kU}},
       {}},
      {"direct: mode I stores nothing",
       "DI",
       "I",
       {{.empleado = "E1", .cnshevm = "L1", .answer = 4}},
       {{kU, kU, kU, kU}},
       {}},
      {"grouped: no competency lines",
       "GR",
       "P",
       {{.empleado = "E1",
         .cnshevm = "L1",
         .kind = "F",
         .habilidad = "",
         .pregunta = "",
         .tabla = "",
         .answer = 2},
        {.empleado = "E1",
         .cnshevm = "L2",
         .kind = "O",
         .habilidad = "",
         .pregunta = "",
         .tabla = "",
         .answer = 0}},
       {{kU, kU, kU, kU}, {kU, kU, kU, kU}},
       {" nO SE gRABARON hABILIDADES EN LA COLA "}},
  };
  return cases;
}

class WorkedCases : public qxtest::CalcTest {};

// Runs every case in one database on a single catalogue. A failed ASSERT leaves the whole test, so
// the cases after it do not run; a failed EXPECT lets the loop go on.
TEST_F(WorkedCases, EachCaseStoresItsScoresAndLogsItsGaps) {
  standard_catalogue();
  int n = 0;
  for (const auto& c : worked_cases()) {
    SCOPED_TRACE(c.name);
    // A fresh evaluation code per case (W1, W2, ...) keeps the lines apart, since each case reuses
    // employee E1 and line codes from L1 up.
    const std::string ev = "W" + std::to_string(++n);
    evaluation(ev);
    employee(ev, "E1");
    for (const auto& l : c.lines) line(ev, l);
    method(c.method);
    // Cleared so that the checks below see only what this case's calculation shows.
    shown.clear();
    calculate(c.mode, ev, "E1");

    // Guards the indexing of `expected` in the loop below.
    ASSERT_EQ(c.lines.size(), c.expected.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      SCOPED_TRACE(c.lines[i].cnshevm);
      auto s = stored(ev, "E1", c.lines[i].cnshevm);
      ASSERT_TRUE(s.has_value());
      // This comparison tolerates only a few units in the last place, so the stored value must
      // already be rounded: 3.33 x 4 / 5 = 2.664 would fail against 2.66.
      EXPECT_DOUBLE_EQ(s->puntaje, c.expected[i].puntaje);
      EXPECT_DOUBLE_EQ(s->factor, c.expected[i].factor);
      EXPECT_DOUBLE_EQ(s->ponderador, c.expected[i].ponderador);
      EXPECT_DOUBLE_EQ(s->pesoparcial, c.expected[i].pesoparcial);
    }
    if (c.log.empty()) {
      EXPECT_TRUE(shown.empty());
      // An emptied log still exists, with zero bytes and not even the header. Existence is
      // asserted first because file_size throws for a missing file.
      ASSERT_TRUE(std::filesystem::exists(log_file()));
      EXPECT_EQ(std::filesystem::file_size(log_file()), 0u);
    } else {
      // Exactly one thing may be shown, the log file itself.
      EXPECT_EQ(shown, std::vector<std::string>{log_file()});
      EXPECT_EQ(log_body(), c.log);
    }
  }
}

// Scores that come out of the direct method as half cents: weight / questions is rounded first,
// then times the answer over the levels gives a quotient whose double lies just below the half
// (0.29 x 3 / 2 is 0.43499999999999994). A person rounds it up, and so must the calculation.
TEST_F(WorkedCases, DirectScoresOnHalfCentsRoundAwayFromZero) {
  // The inputs of one direct score, then the rounded weight per question, checked as the factor,
  // and the final score.
  struct HalfCent {
    const char* name;
    double weight;
    int questions;
    int levels;
    double answer;
    double per_question, score;
  };
  // Rounding only at the end would give other results: 2 / 7 x 3 / 2 is 0.4286, hence 0.43 instead
  // of 0.44. The last row is the counterpart, 2.664 going down to 2.66, so rounding everything up
  // fails too. Several answers lie above the number of levels, as 9 on 6, and are not capped.
  const HalfCent cases[] = {
      {"2 / 7 = 0.29; 0.29 x 3 / 2 = 0.435", 2, 7, 2, 3, 0.29, 0.44},
      {"6.22 / 1; 6.22 x 10 / 8 = 7.775", 6.22, 1, 8, 10, 6.22, 7.78},
      {"1 / 8 = 0.13; 0.13 x 9 / 6 = 0.195", 1, 8, 6, 9, 0.13, 0.20},
      {"4 / 7 = 0.57; 0.57 x 7 / 2 = 1.995", 4, 7, 2, 7, 0.57, 2.00},
      {"5 / 6 = 0.83; 0.83 x 5 / 2 = 2.075", 5, 6, 2, 5, 0.83, 2.08},
      {"10 / 3 = 3.33; 3.33 x 4 / 5 = 2.664 (not a half)", 10, 3, 5, 4, 3.33, 2.66},
  };
  method("DI");
  evaluation("HC");
  employee("HC", "E1");
  int n = 0;
  // Each case gets its own job, competency and rating table, so its weight, question count and
  // level count cannot mix with another's. All the lines are then rated by one calculation.
  for (const auto& c : cases) {
    const std::string k = std::to_string(++n);
    const std::string job = "HJ" + k, comp = "H" + k, table = "HT" + k;
    std::vector<std::pair<double, double>> levels;
    // Adjoining levels 1 to 1.99, 2 to 2.99 and so on; the score is divided by how many there are.
    for (int l = 1; l <= c.levels; ++l) levels.emplace_back(l, l + 0.99);
    rating_table(table, levels);
    competency(comp, "HC" + k);
    job_competency(job, comp, c.weight);
    // The number of questions divides the weight: 10 over three questions gives 3.33 each.
    for (int q = 1; q <= c.questions; ++q) question(job, comp, "Q" + std::to_string(q), 1);
    line("HC", {.empleado = "E1",
                .cnshevm = "L" + k,
                .oficio = job,
                .habilidad = comp,
                .tabla = table,
                .answer = c.answer});
  }
  calculate("P", "HC", "E1");
  // Counting restarts so that L1, L2, ... meet the cases in the order in which they were inserted.
  n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = stored("HC", "E1", "L" + std::to_string(++n));
    ASSERT_TRUE(s.has_value());
    EXPECT_DOUBLE_EQ(s->factor, c.per_question);
    EXPECT_DOUBLE_EQ(s->puntaje, c.score);
  }
}

}  // namespace
