// The plan and aspect forms as the plans list calls them (FrmHEPA, FrmHEPD): what a new plan
// and a new aspect start with, the observations a plan keeps equal on the employee's
// evaluation rows, the back-link an aspect writes into its result line, what a plan's
// deletion takes with it, and what bad input and another user's change do.
#include "platform/db/stamp.h"
#include "platform/text/dates.h"
#include "suite/globals/globals.h"
#include "tests/qxev/actionplans/plans_fixture.h"

namespace {

using planstest::PlansTest;
using planstest::V;
namespace ui = platform::ui;

class PlanFormsTest : public PlansTest {
 protected:
  // The plans list of EV1 opened from the menu, the evaluation typed.
  void open_list(const std::string& employee = "") {
    open("BrwHEPA", {employee}, employee.empty() ? "" : "EV1");
    if (employee.empty()) d.type("?GLO:EVALUACION", "EV1");
  }
  std::string observations(const std::string& employee) {
    return text_of("SELECT OBSERVACIONESJ || '/' || OBSERVACIONESE FROM HEVE WHERE CNSHEV = "
                   "'EV1' AND EMPLEADO = '" + employee + "'");
  }
};

TEST_F(PlanFormsTest, ChangingAPlansObservationsChangesTheEmployeesEvaluationRows) {
  open_list();
  d.select("?BROWSE:1", 0);
  d.press("?Change:3");
  ASSERT_EQ(d.window().title, "Registro de Plan de Accion");
  EXPECT_EQ(shown("?HEPA:EMPLEADO"), "100");
  EXPECT_EQ(shown("?LOC:APENOM"), "Gomez Ruiz Ana");
  EXPECT_EQ(shown("?HEPA:PUNTAJE"), "42.50");
  // A plan without a verdict is taken as effective, and saved so.
  EXPECT_EQ(shown("?HEPA:EFICACIA"), "S");
  d.type("?HEPA:OBSERVACIONESJ", "Debe mejorar la comunicacion");
  d.type("?HEPA:OBSERVACIONESE", "De acuerdo");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Planes de Accion");
  EXPECT_EQ(text_of("SELECT EFICACIA FROM HEPA WHERE CNSHEPA = 'P1'"), "S");
  EXPECT_EQ(observations("100"), "Debe mejorar la comunicacion/De acuerdo");
  EXPECT_EQ(cells(0)[10], "Debe mejorar la comunicacion");
  EXPECT_EQ(observations("200"), "/") << "another employee's row is left alone";

  // Cancelling changes nothing anywhere.
  d.press("?Change:3");
  d.type("?HEPA:OBSERVACIONESJ", "Otra cosa");
  d.type("?HEPA:EFICACIA", "N");
  d.press("?Cancel");
  EXPECT_EQ(observations("100"), "Debe mejorar la comunicacion/De acuerdo");
  EXPECT_EQ(text_of("SELECT EFICACIA FROM HEPA WHERE CNSHEPA = 'P1'"), "S");
}

TEST_F(PlanFormsTest, ObservationsLongerThanTheFieldAreCutTheSameOnThePlanAndTheEmployee) {
  open_list();
  d.press("?Change:3");
  d.type("?HEPA:OBSERVACIONESJ", std::string(300, 'x'));
  d.press("?OK");
  EXPECT_EQ(text_of("SELECT OBSERVACIONESJ FROM HEPA WHERE CNSHEPA = 'P1'"), std::string(254, 'x'));
  EXPECT_EQ(observations("100"), std::string(254, 'x') + "/Antes");
}

// A plan changed by another user since the form read it is not stored, and the employee's
// evaluation rows keep their observations.
TEST_F(PlanFormsTest, APlanChangedByAnotherUserIsRefusedAndNothingIsCopied) {
  open_list();
  d.press("?Change:3");
  d.type("?HEPA:OBSERVACIONESJ", "Mio");
  exec_sql("UPDATE HEPA SET EFICACIA = 'N' WHERE CNSHEPA = 'P1'");
  d.press("?OK");
  const auto box = d.message_box();
  ASSERT_TRUE(box.has_value());
  EXPECT_NE(box->text.find("P1"), std::string::npos) << box->text;
  d.answer(ui::kOk);
  EXPECT_EQ(d.window().title, "Registro de Plan de Accion") << "the form stays open";
  d.press("?Cancel");
  EXPECT_EQ(observations("100"), "Antes/Antes");
  EXPECT_EQ(text_of("SELECT OBSERVACIONESJ || EFICACIA FROM HEPA WHERE CNSHEPA = 'P1'"), "AntesN");
}

TEST_F(PlanFormsTest, ANewPlanStartsFromTheEmployeesEvaluationRow) {
  exec_sql("UPDATE HEVE SET FREAL = NULL, OBSERVACIONESE = 'Del empleado' WHERE EMPLEADO = '100'");
  open_list("100");
  d.press("?Insert:3");
  ASSERT_EQ(d.window().title, "Registro de Plan de Accion");
  EXPECT_EQ(shown("?HEPA:EMPLEADO"), "100");
  EXPECT_EQ(shown("?HEPA:PUNTAJE"), "42.50");
  EXPECT_EQ(shown("?HEPA:OBSERVACIONESE"), "Del empleado");
  EXPECT_EQ(shown("?HEPA:EFICACIA"), "S");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Planes de Accion");
  const std::string plan =
      text_of("SELECT CNSHEPA FROM HEPA WHERE CNSHEV = 'EV1' AND EMPLEADO = '100' AND "
              "CNSHEPA <> 'P1'");
  // A time-stamp number: today's day number followed by the hundredths of the day.
  ASSERT_FALSE(plan.empty());
  EXPECT_EQ(plan.rfind(std::to_string(platform::text::today()), 0), 0u) << plan;
  EXPECT_EQ(text_of("SELECT EFICACIA || '/' || OBSERVACIONESE FROM HEPA WHERE CNSHEPA = '" +
                    plan + "'"),
            "S/Del empleado");
  EXPECT_EQ(listed("?BROWSE:1", 0), "100|100");
}

TEST_F(PlanFormsTest, APlanIsAddedOnlyForAKnownEmployee) {
  exec_sql("DELETE FROM HEPA WHERE CNSHEV = 'EV1'");
  open_list();
  d.press("?Insert:3");
  const auto box = d.message_box();
  ASSERT_TRUE(box.has_value()) << "no plan is highlighted and the list is of no employee";
  EXPECT_NE(box->text.find("sin empleado"), std::string::npos) << box->text;
  d.answer(ui::kOk);
  EXPECT_EQ(d.window().title, "Planes de Accion");
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEPA"), 1);
}

// A plan's deletion takes exactly its own aspects: those of the employee's other plan, and of
// another employee's, stay, and so do the result lines.
TEST_F(PlanFormsTest, DeletingAPlanRemovesExactlyItsOwnAspects) {
  put("HEPA", {{"CNSHEPA", "P4"}, {"CNSHEV", "EV1"}, {"EMPLEADO", "100"}});
  aspect("P4", "D8", "EV1", "100", "L1", "1.5");
  open_list();
  ASSERT_EQ(listed("?BROWSE:1", 0), "100|100|200");
  d.select("?BROWSE:1", 0);
  ASSERT_EQ(listed("?LIST:2", 19), "D1|D3");
  d.press("?Delete:3");
  ASSERT_EQ(d.window().title, "Registro de Plan de Accion");
  d.press("?OK");
  EXPECT_EQ(stored_plans(), "P2|P3|P4 P2/D5|P3/D7|P4/D8");
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEVM"), 4);
  EXPECT_EQ(listed("?BROWSE:1", 0), "100|200");
  EXPECT_EQ(listed("?LIST:2", 19), "D8");
}

TEST_F(PlanFormsTest, AnAspectShowsItsLineAndTheEmployeesLevelAndTakesItsFollowUp) {
  open_list();
  d.choose_tab("?Tab:2");
  d.select("?LIST:2", 0);
  d.press("?Change:2");
  ASSERT_EQ(d.window().title, "Registro de Aspectos a Mejorar");
  EXPECT_EQ(shown("?HEPD:EMPLEADO"), "100");
  EXPECT_EQ(shown("?LOC:APENOM"), "Gomez Ruiz Ana");
  EXPECT_EQ(shown("?HEPD:HABILIDAD"), "");
  EXPECT_EQ(shown("?HAB:DESCRIPCION"), "Comunicacion");
  EXPECT_EQ(shown("?HEVM:CODPREGUNTA"), "Q1");
  EXPECT_EQ(shown("?HEVM:PREGUNTA"), "Se expresa con claridad");
  EXPECT_FALSE(d.control("?Group:Competencia").hidden);
  EXPECT_TRUE(d.control("?Group:Factor").hidden);
  EXPECT_EQ(shown("?HETP:NIVEL"), "Bajo");
  EXPECT_EQ(shown("?HETP:NIV_ACT"), "Requiere plan de mejora");

  // Bad input is refused with a message and the value held stays.
  struct Bad {
    const char* control;
    const char* typed;
  };
  for (const Bad& b : {Bad{"?HEPD:RESULTADOV", "abc"}, Bad{"?HEPD:FECHA", "31/02/2026"}}) {
    SCOPED_TRACE(b.typed);
    d.type(b.control, b.typed);
    const auto box = d.message_box();
    ASSERT_TRUE(box.has_value());
    d.answer(ui::kOk);
  }
  // A decimal comma is the decimal point of a field with decimals.
  d.type("?HEPD:RESULTADOV", "2,75");
  EXPECT_FALSE(d.message_box().has_value());
  EXPECT_EQ(shown("?HEPD:RESULTADOV"), "2.750");
  d.type("?HEPD:RESULTADOV", "3.5");
  d.type("?HEPD:RESULTADOD", "Mejoro en las reuniones");
  d.type("?HEPD:METODOLOGIA", "Taller");
  d.type("?HEPD:FECHA", "15/03/2026");
  d.press("?OK");
  EXPECT_EQ(d.window().title, "Planes de Accion");
  EXPECT_EQ(text_of("SELECT RESULTADOD || '/' || METODOLOGIA FROM HEPD WHERE CNSHEPD = 'D1'"),
            "Mejoro en las reuniones/Taller");
  EXPECT_DOUBLE_EQ(count("SELECT RESULTADOV FROM HEPD WHERE CNSHEPD = 'D1'"), 3.5);
  EXPECT_EQ(cells(0, "?LIST:2")[14], "3.500");
  EXPECT_EQ(cells(0, "?LIST:2")[17], "15/03/2026");
}

TEST_F(PlanFormsTest, AFactorAspectShowsItsFactorAndQuestion) {
  open_list();
  d.select("?LIST:2", 1);
  d.press("?Change:2");
  EXPECT_TRUE(d.control("?Group:Competencia").hidden);
  EXPECT_FALSE(d.control("?Group:Factor").hidden);
  EXPECT_EQ(shown("?FTE:DESCRIPCION"), "Puntualidad");
  EXPECT_EQ(shown("?FTEG:DESCRIPCION"), "Llega a tiempo");
  d.press("?Cancel");
}

// An aspect added by hand comes from a line the user picks among the plan's employee's lines;
// once stored, the line points back to its plan and aspect.
TEST_F(PlanFormsTest, ANewAspectIsLinkedBackToTheLineItComesFrom) {
  open_list();
  d.select("?BROWSE:1", 0);
  d.press("?Insert:2");
  ASSERT_EQ(d.window().title, "Evaluaciones") << "the employee's result lines";
  EXPECT_EQ(listed("?BROWSE:1", 20), "L1|L2|L3");
  d.select("?BROWSE:1", 1);
  d.press("?SELECT:2");
  ASSERT_EQ(d.window().title, "Registro de Aspectos a Mejorar");
  EXPECT_EQ(shown("?HEVM:CODPREGUNTA"), "Q2");
  EXPECT_EQ(shown("?HEPD:FECHA"), platform::text::format(platform::text::Picture::parse("@d6."),
                                                         platform::text::today()));
  d.type("?HEPD:METODOLOGIA", "Mentoria");
  d.press("?OK");
  ASSERT_EQ(d.window().title, "Planes de Accion");
  const std::string aspect = text_of("SELECT CNSHEPD FROM HEPD WHERE CNSHEVM = 'L2'");
  ASSERT_FALSE(aspect.empty());
  EXPECT_EQ(text_of("SELECT CNSHEPA || '/' || CNSHEPD FROM HEVM WHERE CNSHEVM = 'L2'"),
            "P1/" + aspect);
  EXPECT_EQ(text_of("SELECT CNSHEV || EMPLEADO || HABILIDAD FROM HEPD WHERE CNSHEVM = 'L2'"),
            "EV1100C1");
  EXPECT_DOUBLE_EQ(count("SELECT CUANTOTIENE FROM HEPD WHERE CNSHEVM = 'L2'"), 3);
  // Its number is of today, which comes before the others' in key order.
  EXPECT_EQ(listed("?LIST:2", 5), "Q2|Q1|") << "the new aspect shows its line";

  // A line picked and then the form cancelled: nothing is added, nothing linked.
  d.press("?Insert:2");
  d.select("?BROWSE:1", 0);
  d.press("?SELECT:2");
  d.press("?Cancel");
  // Choosing no line adds nothing.
  d.press("?Insert:2");
  d.close();
  EXPECT_EQ(d.window().title, "Planes de Accion");
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEPD WHERE CNSHEPA = 'P1'"), 3);
  EXPECT_EQ(text_of("SELECT CNSHEPA || '/' || CNSHEPD FROM HEVM WHERE CNSHEVM = 'L1'"), "P1/D1");
}

TEST_F(PlanFormsTest, TheCalendarButtonPicksTheFollowUpDate) {
  open_list();
  d.press("?Change:2");
  d.press("?Button4");
  ASSERT_TRUE(d.calendar().has_value());
  const int day = platform::text::today() + 7;
  d.pick_date(day);
  d.press("?OK");
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEPD WHERE CNSHEPD = 'D1' AND FECHA IS NOT NULL"), 1);
  EXPECT_EQ(cells(0, "?LIST:2")[17],
            platform::text::format(platform::text::Picture::parse("@d17"), day));
}

}  // namespace
