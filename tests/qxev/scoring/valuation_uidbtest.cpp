// The valuation window (ValorizaHEVE): the employees' totals placed on the levels of the
// evaluation's valuation table, automatically for the whole evaluation or by hand for one
// employee, the refusals before anything is valued, and the chart of the spread.
#include "tests/qxev/scoring/valuation_fixture.h"

namespace {

using valuationtest::V;
using valuationtest::ValuationTest;
namespace ui = platform::ui;

TEST_F(ValuationTest, TheWindowOpensWithNothingChosenAndTheTypeOfTheUserVariable) {
  start_window();
  EXPECT_EQ(d.window().title, "Valoracion de Evaluaciones");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "");
  EXPECT_EQ(shown("?LOC:TPVALORACION"), "A") << "the variable's default";
  EXPECT_EQ(text_of("SELECT VALOR || '|' || DESCRIPCION FROM VSV WHERE IDVARIABLE = 'HEV:TPValoracion'"), "A|Tipo de Valoracion Manual-Automatica");
  EXPECT_TRUE(d.rows("?BROWSE:1").empty());
  EXPECT_TRUE(d.control("?CHART").bars.empty()) << "no evaluation, nothing to chart";
  EXPECT_TRUE(d.control("?BUTTON6").hidden) << "no evaluator chosen";
  EXPECT_TRUE(d.control("?BUTTON7").hidden);
  EXPECT_TRUE(d.control("?SELECT:2").hidden);
  EXPECT_EQ(headers("?BROWSE:1"),
            (V{"Empleado", "Apellidos y Nombre", "Puntaje  Total", "Oficio", "Completa?", "Rango",
               "Nivel", "Nivel de Actuación", "A Plan de Accion", "Conocimiento",
               "a sus Ordenes", "Programada", "Realizacion", "Evaluacion"}));
}

// Both ends of a level belong to it; a total between two levels, or outside them all, gets 0.
TEST_F(ValuationTest, TheAutomaticValuationPlacesEveryTotalOnTheFirstLevelThatHoldsIt) {
  struct Case {
    const char* who;
    double total;
    double expected;
  };
  const std::vector<Case> cases = {
      {"E01", 60, 60},       // a level's lower limit
      {"E02", 79.99, 60},    // its upper limit
      {"E03", 80, 80},       {"E04", 100, 80},  // the top of the highest level
      {"E05", 59.995, 0},    // between two levels
      {"E06", 100.01, 0},    // above every level
      {"E07", -1, 0},        // below every level
      {"E08", 30, 0},        // in the first level, whose lower limit is 0
  };
  for (const auto& c : cases) scored(c.who, c.total, "900", "EV1", 45);
  header("EV2", "Otra", "TV", "A");
  scored("E09", 90, "T77", "EV1", 0);  // another evaluator's employee is valued too
  scored("E10", 90, "900", "EV2", 0);  // another evaluation's is not

  start_window();
  choose("EV1", "900");
  EXPECT_FALSE(d.control("?BUTTON6").hidden);
  EXPECT_EQ(bars(), (V{"Insuficiente (0.00 a 59.99)=1", "Bueno (60.00 a 79.99)=0",
                       "Excelente (80.00 a 100.00)=0", "Sin valorar=8*"}))
      << "45 names no level, 0 the first one; every evaluator's employees count";
  d.press("?BUTTON6");
  EXPECT_FALSE(d.message_box()) << "nothing to tell after a valuation that ran";
  for (const auto& c : cases) EXPECT_EQ(valued(c.who), c.expected) << c.who << " " << c.total;
  EXPECT_EQ(valued("E09"), 80);
  EXPECT_EQ(valued("E10", "EV2"), 0);

  // The list shows the evaluator's employees with their levels.
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"E01", "E02", "E03", "E04", "E05", "E06", "E07", "E08"}));
  EXPECT_EQ(column("?BROWSE:1", 5),
            (V{"  60.00", "  60.00", "  80.00", "  80.00", "   0.00", "   0.00", "   0.00",
               "   0.00"}));
  EXPECT_EQ(column("?BROWSE:1", 6).front(), "Bueno");
  EXPECT_EQ(column("?BROWSE:1", 7).front(), "Cumple lo esperado");
  // A 0 names the level that starts at 0, as the list and the chart both read it.
  EXPECT_EQ(column("?BROWSE:1", 6).back(), "Insuficiente");
  EXPECT_EQ(bars(), (V{"Insuficiente (0.00 a 59.99)=4", "Bueno (60.00 a 79.99)=2",
                       "Excelente (80.00 a 100.00)=3", "Sin valorar=0*"}));
}

TEST_F(ValuationTest, TwoLevelsThatMeetAtALimitGiveItToTheFirst) {
  table("TS", "V");
  level("TS", 0, 60, "Bajo", "");
  level("TS", 60, 100, "Alto", "");
  header("EV3", "Solapada", "TS", "a");
  evaluator("EV3", "900", "E");
  scored("E01", 60, "900", "EV3", 60);
  scored("E02", 60.01, "900", "EV3");
  start_window();
  choose("EV3", "900");
  d.press("?BUTTON6");
  EXPECT_EQ(valued("E01", "EV3"), 0);
  EXPECT_EQ(valued("E02", "EV3"), 60);
  EXPECT_EQ(shown("?LOC:TPVALORACION"), "a") << "any type but M values automatically";
}

// Without a level starting at 0, a total outside every level shows as not valued.
TEST_F(ValuationTest, ATotalOutsideEveryLevelIsNotValuedInTheListNorInTheChart) {
  table("TA", "V");
  level("TA", 50, 100, "Aprobado", "Sigue asi");
  header("EV4", "Sin nivel bajo", "TA", "A");
  evaluator("EV4", "900", "E");
  scored("E01", 40, "900", "EV4", 50);
  scored("E02", 75, "900", "EV4");
  start_window();
  choose("EV4", "900");
  EXPECT_EQ(bars(), (V{"Aprobado (50.00 a 100.00)=1", "Sin valorar=1*"}));
  d.press("?BUTTON6");
  EXPECT_EQ(valued("E01", "EV4"), 0);
  EXPECT_EQ(valued("E02", "EV4"), 50);
  EXPECT_EQ(column("?BROWSE:1", 6), (V{"", "Aprobado"}));
  EXPECT_EQ(bars(), (V{"Aprobado (50.00 a 100.00)=1", "Sin valorar=1*"}));
}

// Nothing is valued when the evaluation has no valuation table to value on.
TEST_F(ValuationTest, AnEvaluationWithoutAValuationTableIsRefused) {
  table("TC", "C");
  header("EV5", "Sin tabla", "", "A");
  header("EV6", "Tabla de calificacion", "TC", "A");
  struct Case {
    const char* evaluation;
    const char* caption;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"EV5", "Revise la Evaluacion EV5", "Tabla de Valoracion de Evaluaciones No definida"},
      {"EV6", "Atencion", "Esta Tabla no es de valoracion"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.evaluation);
    evaluator(c.evaluation, "900", "E");
    scored("E01", 70, "900", c.evaluation, 45);
    start_window();
    choose(c.evaluation, "900");
    d.press("?BUTTON6");
    ASSERT_TRUE(d.message_box());
    EXPECT_EQ(d.message_box()->caption, c.caption);
    EXPECT_EQ(d.message_box()->text, c.text);
    EXPECT_EQ(d.message_box()->icon, ui::Icon::kQuestion);
    d.answer(ui::kOk);
    EXPECT_EQ(valued("E01", c.evaluation), 45);
    d.close();
  }
}

// The evaluation's own type decides; the window stays manual until the next run.
TEST_F(ValuationTest, TheManualValuationTakesTheLevelPickedOrClearsItWhenConfirmed) {
  header("EVM", "Manual", "TV", "M");
  evaluator("EVM", "900", "E");
  scored("E01", 95, "900", "EVM");
  scored("E02", 10, "900", "EVM");
  start_window();
  choose("EVM", "900");
  EXPECT_EQ(shown("?LOC:TPVALORACION"), "A");
  EXPECT_TRUE(d.control("?BUTTON7").hidden) << "automatic, and no line is marked";
  d.select("?BROWSE:1", 1);
  d.press("?BUTTON6");
  ASSERT_EQ(d.window().title, "Tablas de Valoracion de Evaluaciones");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"TV"})) << "only the evaluation's table";
  d.select("?LIST", 1);
  d.press("?Select:2");
  ASSERT_EQ(d.window().title, "Valoracion de Evaluaciones");
  EXPECT_EQ(valued("E02", "EVM"), 60) << "the level picked, whatever the total";
  EXPECT_EQ(valued("E01", "EVM"), 0) << "only the highlighted employee";
  EXPECT_EQ(shown("?LOC:TPVALORACION"), "M");
  EXPECT_FALSE(d.control("?BUTTON7").hidden) << "manual: the plan can be made by hand";
  EXPECT_EQ(d.control("?BROWSE:1").list.selected, 1) << "the list stays on the employee";
  EXPECT_EQ(column("?BROWSE:1", 6), (V{"Insuficiente", "Bueno"}))
      << "a 0 names the level that starts at 0";
  EXPECT_EQ(bars(), (V{"Insuficiente (0.00 a 59.99)=1", "Bueno (60.00 a 79.99)=1",
                       "Excelente (80.00 a 100.00)=0", "Sin valorar=0*"}));

  // Closed without a level: the user is asked before the valuation is cleared.
  struct Case {
    ui::Button answer;
    double left;
  };
  for (const Case& c : {Case{ui::kCancel, 60}, Case{ui::kYes, 0}}) {
    d.press("?BUTTON6");
    ASSERT_EQ(d.window().title, "Tablas de Valoracion de Evaluaciones");
    d.press("?Close");
    ASSERT_TRUE(d.message_box());
    EXPECT_EQ(d.message_box()->caption, " Atencion");
    EXPECT_EQ(d.message_box()->text, "Cancela La Valoracion Existente ?   60.00");
    EXPECT_EQ(d.message_box()->icon, ui::Icon::kInformation);
    EXPECT_EQ(d.message_box()->default_answer(), ui::kCancel);
    d.answer(c.answer);
    EXPECT_EQ(valued("E02", "EVM"), c.left);
  }
}

TEST_F(ValuationTest, AnAdministratorSeesEveryEvaluatorsEmployeesAndTheOthersTheirOwn) {
  employee("E01", "Gomez Ruiz", "Ana");
  scored("E01", 70, "900");
  scored("E02", 70, "T77");
  scored("E03", 70, "900");
  for (bool administrator : {false, true}) {
    SCOPED_TRACE(administrator);
    start_window(administrator);
    choose("EV1", "900");
    EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Jefe Mayor Marta");
    EXPECT_EQ(column("?BROWSE:1", 0), (administrator ? V{"E01", "E02", "E03"} : V{"E01", "E03"}));
    EXPECT_EQ(column("?BROWSE:1", 1).front(), "Gomez Ruiz Ana");
    d.locate("?BROWSE:1", "E03");
    EXPECT_EQ(column("?BROWSE:1", 0)[d.control("?BROWSE:1").list.selected], "E03")
        << "typing locates by employee code";
    d.type("?GLO:EVALUADOR", "T77");
    EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Consultores Asociados");
    EXPECT_EQ(column("?BROWSE:1", 0), (administrator ? V{"E01", "E02", "E03"} : V{"E02"}));
    d.close();
  }
}

// Complete: lines, every one answered (a factor line by a value above 0, any other by a
// level). To the plan: a line marked for it.
TEST_F(ValuationTest, TheIconsTellWhetherTheEvaluationIsCompleteAndMarkedForThePlan) {
  struct Line {
    const char* kind;
    const char* level;
    double value;
    const char* plan;
  };
  struct Case {
    const char* who;
    std::vector<Line> lines;
    const char* complete;
    const char* to_plan;
  };
  const std::vector<Case> cases = {
      {"E01", {}, "~uncheck.ico", "~uncheck.ico"},
      {"E02", {{"C", "T5", 0, ""}, {"f", "", 2, "1"}}, "~check.ico", "~check.ico"},
      {"E03", {{"C", "T5", 0, ""}, {"F", "T5", 0, ""}}, "~uncheck.ico", "~uncheck.ico"},
      {"E04", {{"O", "", 3, "1"}}, "~uncheck.ico", "~check.ico"},
  };
  int n = 0;
  for (const auto& c : cases) {
    scored(c.who, 50);
    for (const auto& l : c.lines) {
      platform::db::Query q(tdb.db(),
                            "INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION, CNSHETV, "
                            "FTEVALOR, INDAPLANACCION) VALUES ('EV1', ?, ?, ?, ?, ?, ?)");
      q.bind(c.who).bind("L" + std::to_string(++n)).bind(l.kind).bind(l.level).bind(l.value)
          .bind(l.plan);
      q.execute();
    }
  }
  start_window();
  choose("EV1", "900");
  const auto rows = d.control("?BROWSE:1").list.rows;
  ASSERT_EQ(rows.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].who);
    EXPECT_EQ(rows[i].cells[4].icon, cases[i].complete);
    EXPECT_EQ(rows[i].cells[8].icon, cases[i].to_plan);
    d.select("?BROWSE:1", static_cast<int>(i));
    EXPECT_EQ(d.control("?BUTTON7").hidden, std::string(cases[i].to_plan) != "~check.ico")
        << "automatic: the plan button follows the highlighted employee's mark";
  }
}

}  // namespace

namespace {

// An evaluation typed without the evaluator's row, or the "..." button, opens the open
// evaluations; what is chosen there is the window's evaluation and evaluator.
TEST_F(ValuationTest, TheOpenEvaluationsChooseTheEvaluationAndTheEvaluator) {
  scored("E01", 70, "T77");
  start_window();
  d.type("?GLO:EVALUACION", "EV1");
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas") << "no evaluator typed";
  d.select("?BROWSE:1", 0);
  d.select("?LIST", 1);
  d.press("?Select:2");
  ASSERT_EQ(d.window().title, "Valoracion de Evaluaciones");
  EXPECT_EQ(shown("?GLO:EVALUACION"), "EV1");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "T77");
  EXPECT_EQ(shown("?LOC:DSCEVALUADOR"), "Consultores Asociados");
  EXPECT_EQ(shown("?HEV:DESCRIPCION"), "Evaluacion anual");
  EXPECT_EQ(column("?BROWSE:1", 0), (V{"E01"}));

  // Cancelled from the button, the choice stands; cancelled after a code not found, nothing
  // is chosen and the focus goes back to the entry.
  d.press("?CALLLOOKUP");
  d.press("?Close");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "T77");
  d.type("?GLO:EVALUACION", "NOEXISTE");
  ASSERT_EQ(d.window().title, "Procesos de Evaluaciones Abiertas");
  d.press("?Close");
  EXPECT_EQ(shown("?GLO:EVALUADOR"), "");
  EXPECT_TRUE(d.rows("?BROWSE:1").empty());
  EXPECT_TRUE(d.control("?CHART").bars.empty()) << "no chart of an evaluation that is not there";
  EXPECT_TRUE(d.control("?BUTTON6").hidden);
  EXPECT_EQ(d.window().focus, "?GLO:EVALUACION");
}

}  // namespace

namespace {

// "Llevar a Plan de Accion" by hand: the employee's lines marked in the tagging list, the
// dialog continued, one plan with an aspect per marked line, and the list shows the mark.
TEST_F(ValuationTest, TheManualPlanGenerationMakesThePlanOfTheHighlightedEmployee) {
  header("EVM", "Manual", "TV", "M");
  evaluator("EVM", "900", "E");
  scored("E01", 95, "900", "EVM");
  scored("E02", 40, "900", "EVM");
  for (const char* line : {"L1", "L2", "L3"})
    exec("INSERT INTO HEVM (CNSHEV, EMPLEADO, CNSHEVM, INDEVALUACION) VALUES ('EVM', 'E02', ?, "
         "'C')",
         {line});
  start_window();
  choose("EVM", "900");
  d.press("?BUTTON6");  // a manual run: the window is manual from now on
  d.press("?Close");
  d.answer(ui::kCancel);
  ASSERT_FALSE(d.control("?BUTTON7").hidden);
  d.select("?BROWSE:1", 1);
  d.press("?BUTTON7");
  ASSERT_EQ(d.window().title, "Llevar al Plan de Accion");
  for (int row : {0, 2}) {
    d.select("?BROWSE:1", row);
    d.press("?Button4");
  }
  d.press("?Button5");
  ASSERT_EQ(d.window().title, "Generacion al Plan de Accion");
  d.press("?Button3");
  // The plan list opens at the end, when it is there; closing it returns to the valuation.
  for (int i = 0; i < 3 && d.window().title != "Valoracion de Evaluaciones"; ++i) {
    if (d.message_box())
      d.answer(ui::kOk);
    else
      d.close();
  }
  ASSERT_EQ(d.window().title, "Valoracion de Evaluaciones");
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEPA WHERE CNSHEV = 'EVM' AND EMPLEADO = 'E02'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEPD WHERE CNSHEV = 'EVM' AND EMPLEADO = 'E02'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM HEPA WHERE CNSHEV = 'EVM' AND EMPLEADO = 'E01'"), 0);
  EXPECT_EQ(d.control("?BROWSE:1").list.rows[1].cells[8].icon, "~check.ico");
  EXPECT_EQ(d.control("?BROWSE:1").list.rows[0].cells[8].icon, "~uncheck.ico");
}

}  // namespace
