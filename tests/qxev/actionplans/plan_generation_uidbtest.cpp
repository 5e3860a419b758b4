// The action-plan generation through its windows: what a plan and an aspect take from the
// employee and the line, the back-links, the deletion of the plans made before (ticked or
// not, generated twice), the manual marking in the tagging list, and every way to stop.
#include "qxev/actionplans/plan_generation.cpp"
// The tests.
#include <set>

#include "tests/qxev/actionplans/plan_generation_fixture.h"

namespace plangenerationtest {
namespace {

using PlanGeneration = PlanGenerationTest;

// The empty text is refused first because find_first_not_of returns npos for it too, and a plan or
// aspect left without a number would pass.
bool all_digits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The fixture marks L1 and L2 of employee 100 and M1 of 101, so two plans with two and one aspects
// are expected. L3 holds "0" and N1 the column's default, and both count as unmarked.
TEST_F(PlanGeneration, AutomaticMakesOnePlanPerMarkedEmployeeAndOneAspectPerMarkedLine) {
  generate_all(false);
  EXPECT_EQ(plans_made(), (V{"100|2", "101|1"})) << "employee 102 has no marked line";
  // The values up to the observations are those of the HEVE row in the fixture. The closing S is
  // EFICACIA, which that row does not supply: a new plan starts with it.
  EXPECT_EQ(rows("SELECT EMPLEADO, FREAL, FPROGRAMADA, PUNTAJE, OBSERVACIONESJ, "
                 "OBSERVACIONESE, EFICACIA FROM HEPA WHERE EMPLEADO = '100'"),
            V{"100|" + platform::text::iso_date(kReal) + "|" + platform::text::iso_date(kScheduled) +
              "|71.25|Mejorar la puntualidad|De acuerdo|S"});
  const std::string today = platform::text::iso_date(platform::text::today());
  // L1 is a competency line, so its factor columns stay empty, and L2 is a factor line without
  // HABILIDAD or CODAUX. CUANTOTIENE repeats the line's PUNTAJE, 3.5 and 2, while the result and
  // method columns start at 0 or empty.
  EXPECT_EQ(rows("SELECT CNSHEVM, HABILIDAD, OFICIO, CODAUX, CNSFTE, CNSFTEG, COD_VALOR, FECHA, "
                 "CUANTOTIENE, RESULTADOV, RESULTADOD, METODOLOGIA FROM HEPD WHERE EMPLEADO = "
                 "'100' ORDER BY CNSHEVM"),
            (V{"L1|C1|VEND|AX||||" + today + "|3.5|0||", "L2||VEND||F1|G1|A|" + today + "|2|0||"}));
  // Every line taken is linked to its own aspect of its employee's plan; the others are not.
  EXPECT_EQ(linked_lines(), (V{"100|L1", "100|L2", "101|M1"}));
  // Comparing with '' also checks that untouched links hold empty text: a NULL would not match and
  // its line would be missing here.
  EXPECT_EQ(rows("SELECT CNSHEVM FROM HEVM WHERE CNSHEPA = '' AND CNSHEPD = '' ORDER BY CNSHEVM"),
            (V{"L3", "N1"}));
  // Plans and aspects go into one set, so a number shared between the two tables shows as well.
  // UNION ALL hands over all five rows, and a repeated number would leave fewer than five in the
  // set.
  std::set<std::string> numbers;
  for (const auto& r : rows("SELECT CNSHEPA FROM HEPA UNION ALL SELECT CNSHEPD FROM HEPD")) {
    EXPECT_TRUE(all_digits(r)) << r;
    numbers.insert(r);
  }
  EXPECT_EQ(numbers.size(), 5u) << "two plans and three aspects, each with a number of its own";
}

// The type is given as "m " to show that lower case and a trailing blank still mean the manual
// run.
TEST_F(PlanGeneration, ManualMarksTheEmployeesLinesThenMakesOnlyItsPlan) {
  generate("m ", "100");
  ASSERT_EQ(d.window().title, "Llevar al Plan de Accion");
  // "Llevar " on the unmarked line L3 (the third), "No Llevar" on L2.
  d.select("?BROWSE:1", 2);
  d.press("?Button4");
  EXPECT_EQ(d.control("?BROWSE:1").list.rows.at(2).cells.at(9).icon, "~check.ico");
  d.select("?BROWSE:1", 1);
  d.press("?Button3");
  EXPECT_EQ(d.control("?BROWSE:1").list.rows.at(1).cells.at(9).icon, "~uncheck.ico");
  // This is read while the tagging list is still open, before anything is generated. "No Llevar"
  // writes an empty text, not "0".
  EXPECT_EQ(rows("SELECT CNSHEVM, INDAPLANACCION FROM HEVM WHERE EMPLEADO = '100' ORDER BY "
                 "CNSHEVM"),
            (V{"L1|1", "L2|", "L3|1"}))
      << "each mark is written at once";
  // Button5 goes on from the tagging list to the dialog about the earlier plans; ?Close would
  // cancel the run instead.
  d.press("?Button5");
  answer_dialog(false);
  plan_list_closes();
  EXPECT_EQ(plans_made(), V{"100|2"}) << "the other employees' marks are not taken";
  EXPECT_EQ(linked_lines(), (V{"100|L1", "100|L3"}));
}

TEST_F(PlanGeneration, ManualWithThreeMarkedLinesAndNoEarlierPlan) {
  exec("UPDATE HEVM SET INDAPLANACCION = '1' WHERE CNSHEVM = 'L3'");
  generate("M", "100");
  d.press("?Button5");
  answer_dialog(false);
  plan_list_closes();
  EXPECT_EQ(plans_made(), V{"100|3"});
  EXPECT_EQ(linked_lines(), (V{"100|L1", "100|L2", "100|L3"}));
  // All three lines are linked by now, so one distinct plan and three distinct aspects prove that
  // no two lines share an aspect.
  EXPECT_EQ(rows("SELECT COUNT(DISTINCT CNSHEPA), COUNT(DISTINCT CNSHEPD) FROM HEVM WHERE "
                 "EMPLEADO = '100'"),
            V{"1|3"});
}

// Generated twice: without the deletion an employee whose plan has aspects gets nothing new;
// with it every plan is made again.
struct Twice {
  // It becomes the last part of the test's name, where GoogleTest accepts no spaces or
  // punctuation.
  const char* name;
  bool delete_second;
  size_t plans_kept;  // of the two first plans, still there after the second run
};

class GeneratedTwice : public PlanGenerationTest, public ::testing::WithParamInterface<Twice> {};

// Changing the marks between the runs separates the two cases. Employee 102 gains a plan in both,
// while 101 keeps its plan without the deletion and loses it with the deletion, having no marked
// line to make a new one from.
TEST_P(GeneratedTwice, TheSecondRun) {
  const Twice& c = GetParam();
  generate_all(false);
  const V first = plan_numbers();
  ASSERT_EQ(first.size(), 2u);
  // Between the runs employee 102's line is marked, and 101's unmarked.
  exec("UPDATE HEVM SET INDAPLANACCION = '1' WHERE CNSHEVM = 'N1'");
  exec("UPDATE HEVM SET INDAPLANACCION = '' WHERE CNSHEVM = 'M1'");
  generate_all(c.delete_second);
  const V second = plan_numbers();
  // Each first number adds 1 if the second run still has it. With the deletion the sum must be 0,
  // so employee 100's new plan may not take up a number of the first run.
  size_t kept = 0;
  for (const auto& n : first) kept += std::count(second.begin(), second.end(), n);
  EXPECT_EQ(kept, c.plans_kept);
  if (c.delete_second) {
    EXPECT_EQ(plans_made(), (V{"100|2", "102|1"})) << "101 has no marked line any more";
    EXPECT_EQ(linked_lines(), (V{"100|L1", "100|L2", "102|N1"}));
  } else {
    EXPECT_EQ(plans_made(), (V{"100|2", "101|1", "102|1"}));
    // M1 stays linked although its mark was cleared: clearing a mark does not undo an aspect
    // already made.
    EXPECT_EQ(linked_lines(), (V{"100|L1", "100|L2", "101|M1", "102|N1"}));
  }
}

INSTANTIATE_TEST_SUITE_P(PlanGeneration, GeneratedTwice,
                         ::testing::Values(Twice{"WithoutDeletion", false, 2},
                                           Twice{"WithDeletion", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlanGeneration, WithoutDeletionEmptyPlansGoUpToTheFirstPlanWithAspects) {
  // 100: an empty plan, then one with an aspect, then another empty one: the walk stops at
  // the second; 101's only plan is empty and is replaced.
  plan("P1", "100");
  plan("P2", "100", {"L1"});
  plan("P3", "100");
  plan("Q1", "101");
  // A plan of an employee who is not in the evaluation is not walked.
  plan("Z1", "999");
  generate_all(false);
  // P1 goes because the walk meets it before P2. P3 is empty too, but lies behind P2 and is never
  // reached.
  EXPECT_EQ(rows("SELECT CNSHEPA FROM HEPA WHERE EMPLEADO IN ('100', '999') ORDER BY CNSHEPA"),
            (V{"P2", "P3", "Z1"}));
  // In order these are P2, P3, the new plan of 101 and Z1. The 101 entry has an aspect, so it
  // cannot be the empty Q1.
  EXPECT_EQ(plans_made(), (V{"100|1", "100|0", "101|1", "999|0"}));
  // The plan() helper writes aspects but no back-links in HEVM, so L1 is not listed even though P2
  // has an aspect for it.
  EXPECT_EQ(linked_lines(), V{"101|M1"}) << "100 got nothing new";
}

TEST_F(PlanGeneration, DeletionRemovesEveryPlanOfTheEvaluationAndLeavesOthers) {
  plan("P1", "100", {"L1", "L2"});
  plan("Z1", "999", {"X"});  // not an employee of the evaluation, still the evaluation's
  // O1 belongs to the same employee 100 but to EV2, so a deletion that went by employee alone
  // would be caught.
  put("HEPA", {{"CNSHEPA", "O1"}, {"CNSHEV", "EV2"}, {"EMPLEADO", "100"}});
  put("HEPD", {{"CNSHEPA", "O1"}, {"CNSHEPD", "O1-1"}, {"CNSHEV", "EV2"}, {"EMPLEADO", "100"}});
  exec("UPDATE HEVM SET INDAPLANACCION = '' WHERE EMPLEADO = '101'");
  generate_all(true);
  EXPECT_EQ(plans_made(), V{"100|2"}) << "101 and 999 end up with no plan";
  // The old numbers are looked up because employee 100 has a plan again, and a count by employee
  // could not tell it from P1.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM HEPA WHERE CNSHEPA IN ('P1', 'Z1')"), V{"0"});
  EXPECT_EQ(rows("SELECT CNSHEPA, CNSHEPD FROM HEPD WHERE CNSHEV = 'EV2'"), V{"O1|O1-1"});
}

TEST_F(PlanGeneration, ManualDeletionTakesOnlyTheEmployeesPlans) {
  plan("P1", "100", {"L1"});
  plan("Q1", "101", {"M1"});
  generate("M", "100");
  d.press("?Button5");
  answer_dialog(true);
  plan_list_closes();
  EXPECT_EQ(rows("SELECT EMPLEADO, CNSHEPA FROM HEPA WHERE CNSHEPA IN ('P1', 'Q1')"),
            V{"101|Q1"});
  // 100 now has a new plan with aspects for L1 and L2, where P1 had one aspect. The entry of 101
  // is still Q1.
  EXPECT_EQ(plans_made(), (V{"100|2", "101|1"}));
}

// Every way the generation stops short: the message, and nothing made or deleted.
struct Stop {
  const char* name;
  const char* type;
  const char* employee;
  const char* evaluation;
  // The window that is left, and how; empty when no window opens.
  const char* window;
  // The control that leaves the window; it is read only when a window is expected.
  const char* leave;
  const char* caption;
  const char* text;
  ui::Icon icon;
};

class Stopping : public PlanGenerationTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(Stopping, TellsTheUserAndKeepsEverything) {
  const Stop& c = GetParam();
  plan("P1", "100", {"L1"});
  plan("Q1", "101");  // an empty plan, which a finished run would delete
  suite::glo().EVALUACION = c.evaluation;
  // The box's variable starts at 1 so that the last check can tell whether the dialog was reached.
  suite::glo().BORRACLA = 1;
  const V lines_before = rows("SELECT CNSHEVM, INDAPLANACCION, CNSHEPA FROM HEVM ORDER BY 1");
  generate(c.type, c.employee);
  if (*c.window) {
    ASSERT_EQ(d.window().title, c.window);
    // The box is ticked before cancelling, so the run is given up with the deletion already asked
    // for, and P1 and Q1 must still survive.
    if (std::string(c.window) == "Generacion al Plan de Accion") d.press("?GLO:BORRACLA");
    d.press(c.leave);
  }
  auto box = d.message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, c.caption);
  EXPECT_EQ(box->text, c.text);
  EXPECT_EQ(box->icon, c.icon);
  d.answer(ui::kOk);
  EXPECT_FALSE(d.running(stack_)) << "the plan list does not open";
  EXPECT_EQ(plan_numbers(), (V{"P1", "Q1"}));
  // P1-1 is the number plan() gives to the first aspect of P1.
  EXPECT_EQ(rows("SELECT CNSHEPD FROM HEPD"), V{"P1-1"});
  EXPECT_EQ(rows("SELECT CNSHEVM, INDAPLANACCION, CNSHEPA FROM HEVM ORDER BY 1"), lines_before);
  const bool asked = std::string(c.window) == "Generacion al Plan de Accion";
  // Only the DialogCancelled case expects 0. The others stop before the dialog, so the 1 set above
  // must remain.
  EXPECT_EQ(suite::glo().BORRACLA, asked ? 0 : 1) << "a cancelled dialog leaves the box unticked";
}

// Captions and texts are compared exactly, with their leading and trailing blanks. The code "NOHAY
// " is passed with a blank, yet the caption shows it trimmed. A missing employee and one outside
// the evaluation get the same message.
INSTANTIATE_TEST_SUITE_P(
    PlanGeneration, Stopping,
    ::testing::Values(
        Stop{"EvaluationNotFound", "A", "100", "NOHAY ", "", "", "Revise la Evaluacion NOHAY",
             "Evaluacion No encontrada", ui::Icon::kQuestion},
        Stop{"DialogCancelled", "A", "100", "EV1", "Generacion al Plan de Accion", "?Cancel",
             " Atencion No se Generan Plan de Accion", "Proceso Cancelado ", ui::Icon::kQuestion},
        Stop{"TaggingLeft", "M", "100", "EV1", "Llevar al Plan de Accion", "?Close",
             " Atencion No se Generan Plan de Accion", "Proceso Cancelado ", ui::Icon::kQuestion},
        Stop{"ManualWithoutEmployee", "M", "", "EV1", "", "",
             " Atencion No se Generan Plan de Accion",
             "Elija en la lista el empleado de la evaluación EV1 al que generar el plan de "
             "acción.",
             ui::Icon::kInformation},
        Stop{"ManualEmployeeNotInTheEvaluation", "M", "999", "EV1", "", "",
             " Atencion No se Generan Plan de Accion",
             "Elija en la lista el empleado de la evaluación EV1 al que generar el plan de "
             "acción.",
             ui::Icon::kInformation}),
    [](const auto& info) { return std::string(info.param.name); });

// What is kept is the cleared mark: the list writes it at once, so cancelling the generation
// afterwards does not bring L1's mark back.
TEST_F(PlanGeneration, UnmarkingThenLeavingTheTaggingListKeepsTheMarkAndMakesNothing) {
  generate("M", "100");
  d.select("?BROWSE:1", 0);
  d.press("?Button3");
  d.press("?Close");
  auto box = d.message_box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Proceso Cancelado ");
  d.answer(ui::kOk);
  EXPECT_EQ(rows("SELECT INDAPLANACCION FROM HEVM WHERE CNSHEVM = 'L1'"), V{""});
  EXPECT_TRUE(plans_made().empty());
}

// With no marks at all the run is still a finished one, not a cancelled one: generate_all expects
// the plan list to open, where it is registered, and no message box.
TEST_F(PlanGeneration, NoPlanMadeStillEndsInThePlanList) {
  exec("UPDATE HEVM SET INDAPLANACCION = ''");
  generate_all(false);
  EXPECT_TRUE(plans_made().empty());
}

TEST_F(PlanGeneration, ACancelDuringTheWorkKeepsNothing) {
  // 12,000 employees with two marked lines each: two slices, with a progress between them.
  exec("DELETE FROM HEVM");
  exec("DELETE FROM HEVE");
  // The numbers 1 to 12000 give the employees E10001 to E22000.
  exec("INSERT INTO HEVE (CNSHEV, EMPLEADO, EVALUADOR) WITH RECURSIVE N(I) AS (SELECT 1 UNION "
       "ALL SELECT I + 1 FROM N WHERE I < 12000) SELECT 'EV1', 'E' || CAST(10000 + I AS TEXT), "
       "'V1' FROM N");
  for (const char* l : {"A", "B"})
    exec(std::string("INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, "
                     "INDAPLANACCION) SELECT CNSHEV, EMPLEADO, '") +
         l + "', 'C', '1' FROM HEVE");
  // P1 is empty, so a finished run would replace it even without the deletion. Finding it
  // afterwards shows that the work already done was undone.
  plan("P1", "E10001");
  {
    platform::Session session(std::make_shared<platform::db::Database>(tdb.url()), "clerk",
                              platform::Session::Kind::Web);
    ui::Driver clerk(session);
    const int stack = clerk.launch(
        [globals = suite::glo()] {
          // The globals are copied on the test's thread when the closure is built, and set here
          // for the session that runs the generation.
          suite::glo() = globals;
          const qxev::plans::Outcome o = qxev::plans::generate(
              platform::Session::current()->database(), "EV1", "", false);
          // The outcome is known only inside this procedure, so a wrong one is thrown rather than
          // lost.
          if (o != qxev::plans::Outcome::kCancelled) throw std::runtime_error("not cancelled");
        },
        "generation");
    const auto deadline = std::chrono::steady_clock::now() + clerk.timeout();
    // Cancelling must wait until the progress offers it. The loop polls every 2 ms and fails the
    // test if the work ends first or the driver's timeout passes.
    for (;;) {
      clerk.settle(std::chrono::milliseconds(2));
      const ui::StackView* s = clerk.view().stack(stack);
      ASSERT_TRUE(s && s->working) << "the generation ended before it could be cancelled";
      if (s->progress.cancellable) break;
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no progress offered to cancel";
    }
    clerk.cancel_work();
    clerk.settle();
    EXPECT_FALSE(clerk.running(stack));
    EXPECT_FALSE(clerk.halted());
  }
  EXPECT_EQ(plan_numbers(), V{"P1"});
  // P1 was made without aspects, so any row here would be left over from the cancelled run.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM HEPD"), V{"0"});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM HEVM WHERE CNSHEPA <> ''"), V{"0"});
}

}  // namespace
}  // namespace plangenerationtest
